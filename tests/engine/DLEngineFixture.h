#pragma once

#include "engine/DLEngine.h"
#include "foundation/GlobalOptions.h"
#include "sites/DiskFileList.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A page whose ".temp" file is a named pipe: the parse thread that reads it
// waits in the open until Release lets a writer in, so a test can hold a
// parse job first in the queue for as long as it needs.
class TPipePage {
public:
    TPipePage(std::string Path, std::string Text) : FPath(std::move(Path)), FText(std::move(Text)) {
        std::filesystem::create_directories(std::filesystem::path(FPath).parent_path());
        FMade = mkfifo(FPath.c_str(), 0600) == 0;
    }
    ~TPipePage() {
        FStop = true;
        if (FWriter.joinable())
            FWriter.join();
    }
    TPipePage(const TPipePage&) = delete;
    TPipePage& operator=(const TPipePage&) = delete;

    bool Made() const { return FMade; }

    // A thread of this process waits in the open of a pipe for its writer
    // (the kernel names the wait "wait_for_partner"): the parse thread has
    // reached the page and holds there.
    static bool ReaderWaiting() {
        std::error_code Error;
        for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task", Error)) {
            std::string Wait = ReadFileText(Task.path().string() + "/wchan");
            if (Wait.rfind("wait_for_partner", 0) == 0)
                return true;
        }
        return false;
    }

    // From now on, the page's text is written as soon as a reader opens the
    // pipe (until this object goes).
    void Release() {
        if (FWriter.joinable())
            return;
        FWriter = std::thread([this] {
            while (!FStop) {
                // Fails with ENXIO while no reader has the pipe open.
                const int Fd = open(FPath.c_str(), O_WRONLY | O_NONBLOCK);
                if (Fd >= 0) {
                    const ssize_t Written = write(Fd, FText.data(), FText.size());
                    static_cast<void>(Written);
                    close(Fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

private:
    std::string FPath, FText;
    bool FMade = false;
    std::atomic<bool> FStop{false};
    std::thread FWriter;
};

// An engine with sites in fresh folders, served by the in-process test
// server, recording what the engine reports.
struct EngineFixture {
    struct TDone {
        std::string Site;
        std::uint8_t EndStatus;
        std::uint8_t PausedState;
        const TClientData* Run;
    };

    // The engine starts without slots (the option is 0 until the program's
    // defaults are set); each test asks for the slots it needs.
    EngineFixture() : FSavedParalel(Paralel) {
        Paralel = 0;
        Engine = std::make_unique<TDLEngine>();
        Engine->OnSiteDone = [this](TDLEngine&, TClientData& Run) {
            Done.push_back({Run.Site().Name(), Run.EndStatus, Run.Site().PausedState(), &Run});
        };
        Engine->OnAllDownloadsDone = [this](TDLEngine&) { ++AllDone; };
        Engine->OnFileDone = [this](TDLEngine&) { ++FilesDone; };
    }

    // Held pipes are let go before the engine waits for its parse thread.
    ~EngineFixture() {
        for (auto& Pipe : Pipes)
            Pipe->Release();
        Engine.reset();
        Paralel = FSavedParalel;
    }

    TSite& NewSite(const std::string& Name, const std::string& StartPath = "/") {
        auto Site = std::make_unique<TSite>(nullptr, static_cast<std::int32_t>(Sites.size() + 1));
        Site->SetName(Name);
        Site->SetFolder(MakeTempFolder(Name));
        Site->SetStartURL(Server.Url(StartPath));
        Sites.push_back(std::move(Site));
        return *Sites.back();
    }

    static std::string DataFolder(const TSite& Site) { return Site.Folder() + "Siteloom/"; }

    // Leaves the site as a download leaves it for its parse: every page
    // named was fetched into its ".temp" file (written with Text, unless
    // the page is a pipe).
    void StoreFetchedPages(TSite& Site, const std::vector<std::string>& Names,
                           const std::string& Text = "<html><body>page</body></html>") {
        TDiskFileList List(Site.OldFolder(), Site.Folder());
        for (const std::string& Name : Names) {
            const int Index = List.AddFile("http://site.test/" + Name, std::string(),
                                           Site.Folder() + Name, 0, 0, 0, -1, std::string(), 0);
            auto Item = List.GetItem(Index);
            Item->SetStatus(TDownloadState::Success);
            Item->SetFileOnDisk(true);
            Item->SetFileType("text/html");
            List.ReleaseItem(Item);
            if (!std::filesystem::exists(Site.Folder() + Name + ".temp"))
                WriteFileText(Site.Folder() + Name + ".temp", Text);
        }
        std::filesystem::create_directories(DataFolder(Site));
        List.SaveToFile(DataFolder(Site) + "FileList.cfg");
    }

    // A page of Site whose parse waits until the pipe is released.
    TPipePage& HoldPage(TSite& Site, const std::string& Name) {
        Pipes.push_back(std::make_unique<TPipePage>(Site.Folder() + Name + ".temp",
                                                    "<html><body>held</body></html>"));
        return *Pipes.back();
    }

    // A run that fetches nothing and goes straight to its parse.
    TClientData& ParseOnly(TSite& Site) {
        return Engine->AddSite(Site, TSiteAction::ContinueStrip, false, true);
    }

    bool WaitForDone(std::size_t Count) {
        return RunEventLoopUntil([&] { return Done.size() >= Count; });
    }

    // The parse queue holds Length jobs, the first of Site.
    bool WaitForQueue(int Length, const TSite& First) {
        return RunEventLoopUntil([&] {
            const TParseThread::TStatus Status = Engine->GetParseStatus();
            return Status.QueueLength == Length && Status.SiteName == First.Name();
        });
    }

    // Views handed to the engine must outlive it: declare them before the
    // fixture.
    std::int32_t FSavedParalel;
    HttpTestServer Server;
    std::vector<std::unique_ptr<TSite>> Sites;
    std::vector<std::unique_ptr<TPipePage>> Pipes;
    std::unique_ptr<TDLEngine> Engine;
    std::vector<TDone> Done;
    int AllDone = 0;
    int FilesDone = 0;
};

} // namespace testsupport
