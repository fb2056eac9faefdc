// The main window's page commands: what the program's own pages ask of it.
#include "ui/main/MainForm.h"

#include "foundation/CmdMgr.h"
#include "foundation/GlobalOptions.h"
#include "sites/Site.h"
#include "ui/main/PageCommandRules.h"

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Carries out the commands that pages send, chosen by comparing the command's name. A recognised
// name sets Handled even when its site does not exist, while an unknown one leaves Handled and
// Result untouched. Work that opens dialogs is queued for the next turn of the event loop, so it
// must not hold on to the caller's objects.
constexpr std::array<std::string_view, 4> AddCommands{"addsite", "addsiteadvanced", "addsitecopy",
                                                      "addsitesinglepage"};

} // namespace

void TMainForm::CommandRequest(TCommandManager& Sender, TCommand& Command, bool& Handled,
                               std::string& Result) {
    const std::string& Name = Command.Name();
    // The site a command names; null when it names none that exists.
    const auto SiteOf = [&](bool OrId) -> TSite* {
        const auto Id = PageCommandSiteId(Command, OrId);
        return Id ? FSiteList->FindByRefNo(*Id) : nullptr;
    };
    if (Name == "docommand") {
        Handled = true;
        // The inner command goes back through the same manager and fills the same Result.
        const std::unique_ptr<TCommand> Inner = CommandOfDoCommand(Command);
        Sender.Execute(*Inner, Result);
    } else if (std::find(AddCommands.begin(), AddCommands.end(), Name) != AddCommands.end()) {
        // The flows open dialogs: they start once the page's navigation is
        // over.
        Handled = true;
        // Command is the caller's and may be gone when the timer fires; the lambda shares
        // ownership of this copy until the flow has been called.
        auto Copy = std::make_shared<TCommand>();
        Copy->Assign(Command);
        QTimer::singleShot(0, this, [this, Copy] { AddSiteFlow(nullptr, {}, 0, Copy.get()); });
    } else if (Name == "siteproperties") {
        Handled = true;
        // The number is queued instead of the pointer: a site deleted meanwhile is not found
        // again, and nothing opens.
        if (const TSite* Site = SiteOf(false))
            QTimer::singleShot(0, this, [this, RefNo = Site->RefNo()] {
                if (TSite* Found = FSiteList->FindByRefNo(RefNo))
                    EditSite(Found);
            });
    } else if (Name == "resumepaused") {
        Handled = true;
        // A resume keeps the current automatic mode, whereas downloadsite passes false.
        if (TSite* Site = SiteOf(true))
            DoGo(Site, FAutomatic, false);
    } else if (Name == "editpausedsites") {
        Handled = true;
        QTimer::singleShot(0, this, &TMainForm::ShowPausedSites);
    } else if (Name == "downloadsite") {
        Handled = true;
        if (TSite* Site = SiteOf(false))
            DoGo(Site, false, false);
    } else if (Name == "noshowdeals") {
        Handled = true;
        ::ShowDeals = false;
        Action(QStringLiteral("acRefresh"))->trigger();
    }
}
