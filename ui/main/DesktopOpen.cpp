/*
 * Hands a target to the desktop's opener and turns each failure into a sentence for the user.
 * Problems known at once are the return value, while a failure after the start arrives through the
 * callback. Both begin with the same text, built before the launch.
 */
#include "ui/main/DesktopOpen.h"

#include "platform/OpenUrl.h"

#include <cctype>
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
    // "mailto:" has no "://" and needs its own test; searching at position 0 only keeps a path
    // such as "notes/mailto:x" from matching.
    return Target.find("://") != std::string::npos || Target.rfind("mailto:", 0) == 0;
}

} // namespace

std::string OpenOnDesktop(TOpenKind Kind, const std::string& Target,
                          std::function<void(const std::string& Message)> TellLater) {
    const TKindWords Words = WordsFor(Kind);
    const std::string What = std::string("Could not open ") + Words.Noun + " \"" + Target + "\". ";
    std::error_code Ignored;
    // Addresses skip the disk check. With an error code exists() returns false instead of
    // throwing, so a path that cannot be examined is also reported as missing.
    if (!IsAddress(Target) && !std::filesystem::exists(Target, Ignored))
        return What + (Kind == TOpenKind::Folder ? "The folder does not exist."
                                                 : "The file does not exist.");
    // The lambda holds copies, because the opener can fail after this function has returned and
    // its locals are gone.
    const auto Failed = [What, TellLater = std::move(TellLater)](int ExitCode) {
        if (!TellLater)
            return;
        std::string Reason = platform::OpenerFailureReason(ExitCode);
        // toupper is undefined for negative char values, hence the cast to unsigned char first.
        Reason.front() =
            static_cast<char>(std::toupper(static_cast<unsigned char>(Reason.front())));
        // A negative code reads "crashed"; a code of 3 reads "exited 3".
        const std::string How = ExitCode < 0 ? "crashed" : "exited " + std::to_string(ExitCode);
        TellLater(What + Reason + " (" + platform::DesktopOpener + " " + How + ").");
    };
    switch (platform::OpenWithDesktop(Target, Failed)) {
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
