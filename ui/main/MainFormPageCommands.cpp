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

constexpr std::array<std::string_view, 4> AddCommands{"addsite", "addsiteadvanced", "addsitecopy",
                                                      "addsitesinglepage"};

} // namespace

void TMainForm::CommandRequest(TCommandManager& Sender, TCommand& Command, bool& Handled,
                               std::string& Result) {
    const std::string& Name = Command.Name();
    if (Name == "docommand") {
        Handled = true;
        const std::unique_ptr<TCommand> Inner = CommandOfDoCommand(Command);
        Sender.Execute(*Inner, Result);
        return;
    }
    // The flows open dialogs: they start once the page's navigation is over.
    if (std::find(AddCommands.begin(), AddCommands.end(), Name) != AddCommands.end()) {
        Handled = true;
        auto Copy = std::make_shared<TCommand>();
        Copy->Assign(Command);
        QTimer::singleShot(0, this, [this, Copy] { AddSiteFlow(nullptr, {}, 0, Copy.get()); });
        return;
    }
    if (Name == "siteproperties") {
        Handled = true;
        if (const auto Id = PageCommandSiteId(Command, false))
            if (TSite* Site = FSiteList->FindByRefNo(*Id)) {
                const std::int32_t RefNo = Site->RefNo();
                QTimer::singleShot(0, this, [this, RefNo] {
                    if (TSite* Found = FSiteList->FindByRefNo(RefNo))
                        EditSite(Found);
                });
            }
        return;
    }
    if (Name == "resumepaused") {
        Handled = true;
        if (const auto Id = PageCommandSiteId(Command, true))
            if (TSite* Site = FSiteList->FindByRefNo(*Id))
                DoGo(Site, FAutomatic, false);
        return;
    }
    if (Name == "editpausedsites") {
        Handled = true;
        QTimer::singleShot(0, this, &TMainForm::ShowPausedSites);
        return;
    }
    if (Name == "downloadsite") {
        Handled = true;
        if (const auto Id = PageCommandSiteId(Command, false))
            if (TSite* Site = FSiteList->FindByRefNo(*Id))
                DoGo(Site, false, false);
        return;
    }
    if (Name == "noshowdeals") {
        Handled = true;
        ::ShowDeals = false;
        Action(QStringLiteral("acRefresh"))->trigger();
        return;
    }
}
