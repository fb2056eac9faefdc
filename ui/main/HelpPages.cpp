#include "ui/main/HelpPages.h"

#include "platform/OpenUrl.h"
#include "ui/controls/HelpTopic.h"

#include <QUrl>

#include <filesystem>

std::string HelpPageFor(const std::string& ProgramFolder, int Topic) {
    const std::string Folder = ProgramFolder + "help/";
    std::error_code Ignored;
    if (Topic != 0) {
        const std::string Page = Folder + "topic-" + std::to_string(Topic) + ".html";
        if (std::filesystem::exists(Page, Ignored))
            return Page;
    }
    return Folder + "index.html";
}

void InstallHelpPages(const std::string& ProgramFolder) {
    SetHelpHandler([ProgramFolder](int Topic) {
        const QUrl Page =
            QUrl::fromLocalFile(QString::fromStdString(HelpPageFor(ProgramFolder, Topic)));
        platform::OpenUrl(Page.toString().toStdString());
    });
}
