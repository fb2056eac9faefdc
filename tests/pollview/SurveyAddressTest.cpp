/*
 * Checks how the survey page's address is built from a configuration: the encoding of single
 * values, the complete address, and the messages given in test mode. SurveyAddress returns the
 * address, appends its messages to the list passed in, and writes a fallback version back into the
 * configuration.
 */
#include "pollview/SurveyAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(SurveyAddress, ValuesAreEncodedInFullAsQueryValues) {
    // Letters, digits and "-._~" stay as they are; any other byte becomes "%" and two upper-case
    // hex digits. The two UTF-8 bytes of "é" thus give "%C3%A9". The last text needs its explicit
    // length because it begins with a null byte.
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"", ""},
        {"Plain-1.0_beta~2", "Plain-1.0_beta~2"},
        {"a b&c/d", "a%20b%26c%2Fd"},
        {"#$&+/=", "%23%24%26%2B%2F%3D"},
        // What the older encoding let through and the server would misread.
        {"50%", "50%25"},
        {"a?b;c", "a%3Fb%3Bc"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {std::string("\0\t\n\x7F", 4), "%00%09%0A%7F"},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(UrlEncode(Text), Expected) << Text;
    }
}

TEST(SurveyAddress, AddressOfTheSurveyPage) {
    struct Case {
        TSurveyConfig Config;
        std::string Address;
    };
    TSurveyConfig Bare;
    TSurveyConfig Given;
    Given.Url = "X";
    Given.Product = "P";
    Given.Version = "1.0";
    TSurveyConfig Awkward;
    Awkward.Url = "https://survey.example/s?lang=en";
    Awkward.Product = "Site Copier & Co/EU";
    Awkward.ApiKey = "k=1";
    Awkward.Version = "3.30";
    // The elements are bound without const because SurveyAddress may change the configuration it
    // is given.
    for (auto& [Config, Address] : std::vector<Case>{
             {Bare, "?p=&k=&v=UNKNOWN"},
             {Given, "X?p=P&k=&v=1.0"},
             {Awkward, "https://survey.example/s?lang=en?p=Site%20Copier%20%26%20Co%2FEU"
                       "&k=k%3D1&v=3.30"},
         }) {
        TSurveyMessages Messages;
        EXPECT_EQ(SurveyAddress(Config, Messages), Address);
        EXPECT_TRUE(Messages.empty()) << "reported without test mode";
    }
}

TEST(SurveyAddress, MissingPartsAreReportedInTestMode) {
    TSurveyConfig Config;
    Config.TestMode = true;
    TSurveyMessages Messages;
    EXPECT_EQ(SurveyAddress(Config, Messages), "?p=&k=&v=UNKNOWN");
    // The order counts as well. A missing version is only a warning, since "UNKNOWN" takes its
    // place.
    EXPECT_EQ(Messages,
              (TSurveyMessages{"ERROR: URL not present", "ERROR: Product code not present",
                               "ERROR: APIKey not present", "WARNING: Version not present"}));
    EXPECT_EQ(Config.Version, "UNKNOWN");
}

} // namespace
