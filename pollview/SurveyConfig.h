#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

// What the survey window shows and how: read from the settings file
// "Pollwright.ini" beside the program, then from the command line, which
// overrides the file. Texts start empty and numbers at 0.
struct TSurveyConfig {
    // The window.
    std::string Caption;       // the window's caption when not empty
    int32_t BrowserWidth = 0;  // the browser's width when not 0
    int32_t BrowserHeight = 0; // the browser's height when not 0
    std::string IconFile;
    int32_t IconIndex = 0;

    // The survey.
    std::string Url;
    std::string Product;
    std::string ApiKey;
    std::string Version;
    std::string ParamVersion; // the version given on the command line
    std::string VersionLocation;
    std::string VersionFilename;
    std::string VersionRegistryRootKey;
    std::string VersionRegistryKey;
    std::string VersionRegistryName;

    // Configuration problems are reported only in test mode.
    bool TestMode = false;
};

// The problems found while the window is set up, in the order found; each is
// shown in a message box of its own. Report adds Text only in test mode.
using TSurveyMessages = std::vector<std::string>;
void Report(const TSurveyConfig& Config, TSurveyMessages& Messages, const std::string& Text);

// The name of the settings file, looked for in the folder of the program.
extern const char* const SurveySettingsFileName; // "Pollwright.ini"

// Takes the settings of the file's sections "Window" and "Survey". A key
// that is missing gives the empty text or 0; VersionLocation is lower-cased;
// Test is "False" when missing and turns test mode on when it is empty or
// begins with "1", "T" or "t".
void ReadSettingsFile(TSurveyConfig& Config, const platform::IniFile& File);

// Takes the command line (without the program's name): each parameter is
// name=value, or a name without "=" whose value is the next parameter (a
// name at the end gets an empty value). Names are compared in lower case and
// have the effect of the settings file's keys of the same name, except that
// "version" sets ParamVersion and "versionlocation" is kept as given. An
// unknown name is reported as "WARNING: Unknown parameter: " and the name.
void ReadCommandLine(TSurveyConfig& Config, const std::vector<std::string>& Parameters,
                     TSurveyMessages& Messages);

// The test switch's rule: on for an empty text or one beginning with "1",
// "T" or "t".
bool IsTestSwitchOn(const std::string& Value);
