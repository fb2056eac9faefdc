/*
 * Turns the settings into the address the browser opens. SurveyAddress reports what is missing,
 * fills in an empty version and joins Url with three encoded values; SurveyUrlProblem judges
 * separately whether Url can be opened at all. An address is built even from an empty Url, so a
 * non-empty result does not show that there is a survey to open.
 */
#include "pollview/SurveyAddress.h"

#include "foundation/UrlAddress.h"

#include "foundation/UrlEscape.h"

namespace {

// Every byte from 33 on that RFC 3986 does not count as unreserved; the
// bytes up to 32 are always encoded.
std::string ReservedBytes() {
    std::string Bytes;
    for (int Byte = 33; Byte < 256; ++Byte) {
        // From 128 on the character fails every range test below, whether char is signed or not,
        // so those bytes count as reserved.
        const char C = static_cast<char>(Byte);
        const bool Unreserved = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
                                (C >= '0' && C <= '9') || C == '-' || C == '.' || C == '_' ||
                                C == '~';
        if (!Unreserved) {
            Bytes += C;
        }
    }
    return Bytes;
}

} // namespace

// The reserved set is built once, on the first call. The text "a b&c" becomes "a%20b%26c".
std::string UrlEncode(std::string_view Text) {
    static const std::string Reserved = ReservedBytes();
    return PercentEncode(Text, Reserved);
}

std::string SurveyAddress(TSurveyConfig& Config, TSurveyMessages& Messages) {
    if (Config.Url.empty()) {
        Report(Config, Messages, "ERROR: URL not present");
    }
    if (Config.Product.empty()) {
        Report(Config, Messages, "ERROR: Product code not present");
    }
    if (Config.ApiKey.empty()) {
        Report(Config, Messages, "ERROR: APIKey not present");
    }
    if (Config.Version.empty()) {
        Report(Config, Messages, "WARNING: Version not present");
        // Written into Config itself, so code that reads the settings later sees the same version
        // as the address.
        Config.Version = "UNKNOWN";
    }
    return Config.Url + "?p=" + UrlEncode(Config.Product) + "&k=" + UrlEncode(Config.ApiKey) +
           "&v=" + UrlEncode(Config.Version);
}

std::string SurveyUrlProblem(const std::string& Url) {
    if (Url.empty())
        return "No survey address is set. Give it on the command line as url=https://... or as "
               "url in the section [Survey] of Pollwright.ini beside the program.";
    if (!IsWebAddress(Url))
        return "The survey address \"" + Url +
               "\" is not a web address: it must begin with http:// or https://.";
    return {};
}
