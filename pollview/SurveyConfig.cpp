/*
 * Fills the survey settings from two sources and collects the problems found on the way.
 * ReadSettingsFile has to run first: it assigns nearly every field outright, so running it after
 * ReadCommandLine would wipe out what the command line gave. ReadCommandLine then changes just the
 * fields whose names it meets, through a table of setters. TestMode is one of these settings and
 * also decides whether Report keeps a message.
 */
#include "pollview/SurveyConfig.h"

#include "foundation/StringUtil.h"
#include "platform/ByteText.h"
#include "platform/IniFile.h"

#include <functional>
#include <map>

const char* const SurveySettingsFileName = "Pollwright.ini";

void Report(const TSurveyConfig& Config, TSurveyMessages& Messages, const std::string& Text) {
    if (Config.TestMode) {
        Messages.push_back(Text);
    }
}

bool IsTestSwitchOn(const std::string& Value) {
    // The empty test comes first because the others look at the first character. Only that
    // character counts, so "Tomorrow" turns the switch on and "yes" leaves it off.
    return Value.empty() || Value[0] == '1' || Value[0] == 'T' || Value[0] == 't';
}

namespace {

// An empty value keeps the caption already there, so an empty "caption=" on the command line does
// not remove the one from the file.
void SetCaption(TSurveyConfig& Config, const std::string& Value) {
    if (!Value.empty()) {
        Config.Caption = Value;
    }
}

// A browser size of 0 leaves the size the window has.
void SetSize(int32_t& Size, int32_t Value) {
    if (Value != 0) {
        Size = Value;
    }
}

} // namespace

void ReadSettingsFile(TSurveyConfig& Config, const platform::IniFile& File) {
    SetCaption(Config, File.ReadString("Window", "Caption", ""));
    SetSize(Config.BrowserWidth, File.ReadInteger("Window", "BrowserWidth", 0));
    SetSize(Config.BrowserHeight, File.ReadInteger("Window", "BrowserHeight", 0));
    Config.IconFile = File.ReadString("Window", "IconFile", "");
    Config.IconIndex = File.ReadInteger("Window", "IconIndex", 0);

    Config.Url = File.ReadString("Survey", "url", "");
    Config.Product = File.ReadString("Survey", "Product", "");
    Config.ApiKey = File.ReadString("Survey", "APIKey", "");
    Config.Version = File.ReadString("Survey", "Version", "");
    Config.VersionLocation =
        platform::AsciiLowerCase(File.ReadString("Survey", "VersionLocation", ""));
    Config.VersionFilename = File.ReadString("Survey", "VersionFilename", "");
    Config.VersionRegistryRootKey = File.ReadString("Survey", "VersionRegistryRootKey", "");
    Config.VersionRegistryKey = File.ReadString("Survey", "VersionRegistryKey", "");
    Config.VersionRegistryName = File.ReadString("Survey", "VersionRegistryName", "");
    // The default "False" begins with "F", so a file without the key leaves test mode off.
    Config.TestMode = IsTestSwitchOn(File.ReadString("Survey", "Test", "False"));
}

void ReadCommandLine(TSurveyConfig& Config, const std::vector<std::string>& Parameters,
                     TSurveyMessages& Messages) {
    using Setter = std::function<void(TSurveyConfig&, const std::string&)>;
    // Makes a setter for one text field. The value is stored even when empty, so "url=" clears the
    // address read from the file. The field pointer is captured by value because the setter
    // outlives this call in the static table.
    auto Text = [](std::string TSurveyConfig::*Field) -> Setter {
        return [Field](TSurveyConfig& C, const std::string& V) { C.*Field = V; };
    };
    auto Number = [](int32_t TSurveyConfig::*Field) -> Setter {
        return [Field](TSurveyConfig& C, const std::string& V) { C.*Field = SafeStrToInt(V); };
    };
    // The keys must be in lower case, as names are lower-cased before the search. The table is
    // built once and its setters take the configuration as an argument, so none is tied to the
    // Config of the first call.
    static const std::map<std::string, Setter> Setters = {
        {"caption", SetCaption},
        {"browserwidth",
         [](TSurveyConfig& C, const std::string& V) { SetSize(C.BrowserWidth, SafeStrToInt(V)); }},
        {"browserheight",
         [](TSurveyConfig& C, const std::string& V) { SetSize(C.BrowserHeight, SafeStrToInt(V)); }},
        {"iconfile", Text(&TSurveyConfig::IconFile)},
        {"iconindex", Number(&TSurveyConfig::IconIndex)},
        {"url", Text(&TSurveyConfig::Url)},
        {"product", Text(&TSurveyConfig::Product)},
        {"apikey", Text(&TSurveyConfig::ApiKey)},
        {"version", Text(&TSurveyConfig::ParamVersion)},
        {"versionlocation", Text(&TSurveyConfig::VersionLocation)},
        {"versionfilename", Text(&TSurveyConfig::VersionFilename)},
        {"versionregistryrootkey", Text(&TSurveyConfig::VersionRegistryRootKey)},
        {"versionregistrykey", Text(&TSurveyConfig::VersionRegistryKey)},
        {"versionregistryname", Text(&TSurveyConfig::VersionRegistryName)},
        {"test", [](TSurveyConfig& C, const std::string& V) { C.TestMode = IsTestSwitchOn(V); }},
    };

    for (std::size_t I = 0; I < Parameters.size(); ++I) {
        const std::string& Parameter = Parameters[I];
        std::string Name;
        std::string Value;
        const std::size_t Equals = Parameter.find('=');
        if (Equals != std::string::npos) {
            Name = Parameter.substr(0, Equals);
            Value = Parameter.substr(Equals + 1);
        } else {
            Name = Parameter;
            if (I + 1 < Parameters.size()) {
                Value = Parameters[++I];
            }
        }
        Name = platform::AsciiLowerCase(Name);
        const auto Found = Setters.find(Name);
        if (Found != Setters.end()) {
            Found->second(Config, Value);
        } else {
            // Report looks at TestMode as it stands at this moment, so an unknown name is kept
            // only if the file or an earlier parameter has turned test mode on.
            Report(Config, Messages, "WARNING: Unknown parameter: " + Name);
        }
    }
}
