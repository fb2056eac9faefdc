#pragma once

#include "engine/parse/RunRewrite.h"
#include "engine/pool/Downloader.h"
#include "engine/run/ClientData.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// One site in a fresh folder, served by the in-process test server, and a
// pool to run it in.
struct SiteRunFixture {
    SiteRunFixture() : Folder(MakeTempFolder("site")), Site(nullptr, 1) {
        Site.SetName("Test site");
        Site.SetFolder(Folder);
    }

    // The run goes first, then its client with whatever it still fetches.
    ~SiteRunFixture() {
        Run.reset();
        if (Client != nullptr)
            Pool.RemoveClient(Client);
    }

    std::string DataFolder() const { return Folder + "Siteloom/"; }

    // A new run of the site with a new client of the pool; the previous run
    // and its client are removed first.
    TClientData& MakeRun(TSiteAction Action, bool ParseOnly = false) {
        if (Run) {
            Run.reset();
            Pool.RemoveClient(Client);
        }
        Client = Pool.NewClient();
        Run = std::make_unique<TClientData>(Site, *Client, Action, false, ParseOnly);
        return *Run;
    }

    // A new run wired to its client as the engine wires it, prepared and
    // offered the pool's slots.
    TClientData& Start(TSiteAction Action, int Slots = 2) {
        TClientData& R = MakeRun(Action);
        Client->OnGetNextFile = [this](TDownloadClient&, TURLData& Request, bool& Found) {
            Found = Run && Run->GetNextFile(Request);
        };
        Client->OnFileDone = [this](TDownloadClient&, const TDownloadResult& Result) {
            if (Run)
                Run->FileDone(Result);
        };
        Client->OnRelocation = [this](TDownloadClient&, int Slot, const std::string& NewURL) {
            TThreadInfo Info;
            Pool.GetThreadInfo(Slot, Info);
            if (Run)
                Run->Relocation(static_cast<int>(Info.FileIndex), NewURL);
        };
        R.OnNewFileAdded = [this](TClientData&) { Pool.Kick(); };
        R.OnQueueForParse = [this](TClientData& Ended) {
            ++Queued;
            FinishRewrite(Ended);
        };
        R.OnPostSiteDone = [this](TClientData& Ended) {
            ++SiteDonePosted;
            FinishRewrite(Ended);
        };
        R.InitialiseDownload();
        Pool.SetThreadCount(Slots);
        Pool.Kick();
        return R;
    }

    // Runs the event loop until the run was handed on (to its parse or its
    // completion).
    bool WaitForEnd() {
        return RunEventLoopUntil([this] { return Queued + SiteDonePosted > 0; },
                                 std::chrono::seconds(20));
    }

    int Queued = 0;
    int SiteDonePosted = 0;
    // The pages the run rewrote while it fetched, relative to the folder.
    std::set<std::string> RewrittenAhead;

    // As a parse starts: the pages the run rewrote while it fetched are all
    // written.
    void FinishRewrite(TClientData& Ended) {
        if (const std::shared_ptr<TRunRewrite> Rewrite = Ended.TakeRewrite())
            for (const auto& Written : Rewrite->Finish())
                RewrittenAhead.insert(Written.second.Entry.File);
    }

    // Every offer the run answers now, until it has none.
    std::vector<TURLData> TakeAll() {
        std::vector<TURLData> Taken;
        TURLData Request;
        while (Run->GetNextFile(Request)) {
            Taken.push_back(Request);
            Request = TURLData();
        }
        return Taken;
    }

    std::vector<std::string> RecordURLs() {
        std::vector<std::string> URLs;
        for (int i = 0; i < Run->FileList().Count(); ++i) {
            auto Item = Run->FileList().GetItem(i);
            URLs.push_back(Item->URL());
            Run->FileList().ReleaseItem(Item);
        }
        return URLs;
    }

    template <class Fn> void WithRecord(int Index, Fn&& Function) {
        auto Item = Run->FileList().GetItem(Index);
        Function(*Item);
        Run->FileList().ReleaseItem(Item);
    }

    // What the parse thread does with the fetched files: each ".temp" copy
    // written into its final name.
    void ParseFetched() const {
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
            const std::string Name = Entry.path().string();
            if (Name.ends_with(".temp"))
                std::filesystem::rename(Name, Name.substr(0, Name.size() - 5));
        }
    }

    // What the site's completion keeps of the run: the file list saved,
    // with the marks of the files the run took only after a pause without
    // parsing.
    void SaveList(bool KeepMarks) {
        if (!KeepMarks)
            for (int i = 0; i < Run->FileList().Count(); ++i)
                WithRecord(i, [](PFileData& R) { R.SetContinueThisGo(false); });
        Run->FileList().SaveToFile(DataFolder() + "FileList.cfg");
    }

    // Every file of the copy (the data folder aside), relative to the site
    // folder, in order. A page the run rewrote while it fetched, whose
    // ".temp" copy waits beside it for the parse, is left out: which pages
    // were written so depends on the order of the results.
    std::set<std::string> FilesOnDisk() const {
        std::set<std::string> Files;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
            const std::string Name = Entry.path().string().substr(Folder.size());
            if (!Entry.is_directory() && !Name.starts_with("Siteloom/"))
                Files.insert(Name);
        }
        std::erase_if(Files,
                      [this](const std::string& Name) { return RewrittenAhead.count(Name) != 0; });
        return Files;
    }

    std::string StripLog() const {
        if (Run)
            Run->FlushLogs();
        return std::filesystem::exists(DataFolder() + "Strip.log")
                   ? ReadFileText(DataFolder() + "Strip.log")
                   : std::string();
    }

    HttpTestServer Server;
    std::string Folder;
    TSite Site;
    TDownloader Pool;
    TDownloadClient* Client = nullptr;
    std::unique_ptr<TClientData> Run;
};

} // namespace testsupport
