/*
 * Turns a topic number into a page on the disk and connects help requests to the desktop's opener.
 * Topic 0 goes straight to the contents page.
 */
#include "ui/main/HelpPages.h"

#include "ui/controls/HelpTopic.h"
#include "ui/main/DesktopOpen.h"

#include <filesystem>

std::string HelpPageFor(const std::string& ProgramFolder, int Topic) {
    const std::string Folder = ProgramFolder + "help/";
    std::error_code Ignored;
    if (Topic != 0) {
        const std::string Page = Folder + "topic-" + std::to_string(Topic) + ".html";
        if (std::filesystem::exists(Page, Ignored))
            return Page;
    }
    // Existence is not checked here: if this page is missing too, OpenOnDesktop returns the
    // message for it.
    return Folder + "index.html";
}

void InstallHelpPages(const std::string& ProgramFolder,
                      std::function<void(const std::string& Message)> Tell) {
    SetHelpHandler([ProgramFolder, Tell = std::move(Tell)](int Topic) {
        // Tell serves both kinds of failure: passed on for one after the start, called below for
        // one known at once.
        const std::string Problem =
            OpenOnDesktop(TOpenKind::Help, HelpPageFor(ProgramFolder, Topic), Tell);
        if (!Problem.empty() && Tell)
            Tell(Problem);
    });
}
