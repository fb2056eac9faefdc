#include "ui/main/DesktopOpen.h"

#include "platform/OpenUrl.h"

#include <filesystem>

namespace {

// What is opened, and the program that would open it, in the words of the
// messages.
struct TKindWords {
    const char* Noun;
    const char* NoOpener;
};

TKindWords WordsFor(TOpenKind Kind) {
    switch (Kind) {
    case TOpenKind::Folder:
        return {"the folder", "No program to open folders was found"};
    case TOpenKind::Page:
        return {"the page", "No program to open web pages was found"};
    case TOpenKind::Help:
        return {"the help page", "No program to show the help was found"};
    }
    return {"", ""};
}

bool IsAddress(const std::string& Target) {
    return Target.find("://") != std::string::npos || Target.rfind("mailto:", 0) == 0;
}

} // namespace

std::string OpenOnDesktop(TOpenKind Kind, const std::string& Target) {
    const TKindWords Words = WordsFor(Kind);
    const std::string What = std::string("Could not open ") + Words.Noun + " \"" + Target + "\". ";
    std::error_code Ignored;
    if (!IsAddress(Target) && !std::filesystem::exists(Target, Ignored))
        return What + (Kind == TOpenKind::Folder ? "The folder does not exist."
                                                 : "The file does not exist.");
    switch (platform::OpenWithDesktop(Target)) {
    case platform::OpenResult::Started:
        return {};
    case platform::OpenResult::Refused:
        return What + "That is no name the desktop can open.";
    case platform::OpenResult::NoOpener:
        return What + Words.NoOpener + ": install xdg-utils";
    case platform::OpenResult::NotStarted:
        return What + "The program that opens it (" + platform::DesktopOpener +
               ") could not be started.";
    }
    return {};
}
