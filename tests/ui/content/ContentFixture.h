#pragma once

#include "engine/MainSupport.h"
#include "engine/MetaManager.h"
#include "engine/SiteAdapters.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "sites/DiskFileList.h"
#include "sites/HeldRecord.h"
#include "sites/Site.h"
#include "sites/SiteHistory.h"
#include "sites/SiteList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/browser/BrowserControl.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/UltimateGrid.h"

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A browser control that only records where it was sent, so the panel's
// rules run without a web engine.
class TRecordingControl : public TBrowserControl {
public:
    TRecordingControl(QWidget* Parent, std::vector<std::string>& Log)
        : FWidget(new QWidget(Parent)), FLog(Log) {}
    QWidget* Widget() override { return FWidget; }
    void Navigate(const std::string& URL) override {
        TBeforeNavigate2Args Args;
        Args.URL = URL;
        if (OnBeforeNavigate2) {
            OnBeforeNavigate2(Args);
        }
        if (!Args.Cancel) {
            FLog.push_back(URL);
        }
    }
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void Refresh() override {}
    void Stop() override {}
    void Print() override {}

private:
    QWidget* FWidget;
    std::vector<std::string>& FLog;
};

// One record of a fixture site's file list.
struct TFixtureFile {
    std::string Name;
    std::string MimeType;
    TDownloadState State;
    bool OnDisk;
    bool New;
    TFileFlags Flags = 0;
    int StatusCode = 200;
};

// The content area handed to a panel exactly as the main window hands it,
// with the program folder at the shipped resources and the data folder in
// the test's home.
class ContentFixture {
public:
    explicit ContentFixture(bool WebEngine = false) {
        ProgramFolder = std::string(std::getenv("TARNWICK_RESOURCES")) + "/";
        DataFolder = MakeTempFolder("data") + "/";
        GlobalsFileName = DataFolder + "Globals.dat";
        Usebrowser = true;
        HomeToRoot = false;
        NavigateBrowserOnly = false;
        if (!WebEngine) {
            Panel.BrowserFactory = [this](QWidget* Parent) {
                return std::make_unique<TRecordingControl>(Parent, Navigated);
            };
        }
        Panel.SetMessageBoxes(&Boxes);
        Panel.SetSiteList(&Sites);
        HandToPanel(Area, Panel);
        Area.resize(900, 600);
    }

    // A site with these files in a folder of its own, its list stored.
    TSite* MakeSite(const std::string& Name, const std::vector<TFixtureFile>& Files,
                    TSiteType Type = TSiteType::Standard) {
        const std::string Folder = MakeTempFolder("site") + "/" + Name + "/";
        std::filesystem::create_directories(Folder + "Siteloom");
        TSite* Site = Sites.AddSite();
        Site->SetName(Name);
        Site->SetFolder(Folder);
        Site->SetStartURL("http://" + Name + ".test/");
        Site->SetSiteType(Type);
        TDiskFileList List("", Folder);
        for (const TFixtureFile& File : Files) {
            if (File.OnDisk) {
                WriteFileText(Folder + File.Name, "<p>" + File.Name + "</p>");
            }
            const int At = List.AddFile("http://" + Name + ".test/" + File.Name, "",
                                        Folder + File.Name, 1, 0, 0, 0, "", File.Flags);
            THeldRecord Item(List, At);
            Item->SetStatus(File.State);
            Item->SetStatusCode(File.StatusCode);
            Item->SetFileType(File.MimeType);
            Item->SetNewFile(File.New);
            Item->SetFileOnDisk(File.OnDisk);
            Item->SetFileDate(46000.5);
        }
        List.SaveToFile(Folder + "Siteloom/FileList.cfg");
        if (!Files.empty() && Files.front().OnDisk) {
            Site->SetRootFile(Folder + Files.front().Name);
        }
        return Site;
    }

    // Shows Site and waits until its list is in the grids.
    void Show(TSite* Site, bool FromEnd = false, int Navigation = ntSiteTree) {
        Panel.ShowSite(Site, true, FromEnd, Navigation);
        RunEventLoopUntil([&] { return !Panel.FileListLoading(); });
    }

    // The cell texts of one column of the rows a grid shows, in display
    // order.
    static std::vector<std::string> Shown(TUltimateGrid& Grid, int Col = 0) {
        std::vector<std::string> Texts;
        for (int Line = 0; Line < Grid.VisibleRowCount(); ++Line) {
            Texts.push_back(Grid.Cells(Col, Grid.Store().IndexMap(Line))->AsString());
        }
        return Texts;
    }

    std::vector<std::string> Navigated;
    TRecordedMessages Boxes;
    TSiteList Sites;
    TContentArea Area;
    TPanelBack Panel;
};

// What the start page shows, handed to a fixture's panel: these sites as
// recent downloads at their dates, and a list of active sites.
struct TStartPageSources {
    TStartPageSources(ContentFixture& Fixture, const std::vector<std::pair<TSite*, double>>& Recent)
        : History(DataFolder + "history.dat", 10, Fixture.Sites), HistoryFacts(History),
          SiteFacts(Fixture.Sites), Active(SiteFacts, CommandManager(), DataFolder + "active.dat") {
        for (const auto& [Site, When] : Recent) {
            History.Add(*Site, nullptr, When);
        }
        Meta.SetHistory(&HistoryFacts);
        Fixture.Panel.SetMetaManager(&Meta);
        Fixture.Panel.SetSiteHistory(&History);
    }

    TSiteHistory History;
    TSiteHistoryAdapter HistoryFacts;
    TSiteListAdapter SiteFacts;
    TActiveList Active;
    TMetaManager Meta;
};

// The fixture site: a present start page, a missing failed page, a new
// picture, a new file that is gone, a file without a type, a file that was
// too large and a second start page.
inline const std::vector<TFixtureFile>& FixtureFiles() {
    static const std::vector<TFixtureFile> Files{
        {"index.html", "text/html", TDownloadState::Success, true, true, TFileFlag::RootFile},
        {"missing.html", "text/html", TDownloadState::Failed, false, false, 0, 404},
        {"new.png", "IMAGE/png", TDownloadState::Success, true, true},
        {"gone.gif", "image/gif", TDownloadState::Success, false, true},
        {"blank", "", TDownloadState::Success, true, false},
        {"big.mp4", "video/mp4", TDownloadState::TooLarge, true, false},
        {"page2.html", "text/html", TDownloadState::Success, true, false, TFileFlag::RootFile},
    };
    return Files;
}

} // namespace testsupport
