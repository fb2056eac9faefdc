#pragma once

#include "sites/DiskFileList.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace testsupport {

// Everything a handle reads, with the destination as stored.
inline TFileRecord ReadRecord(const PFileData& Item) {
    TFileRecord Record;
    Record.URL = Item.URL();
    Record.PostData = Item.PostData();
    Record.Destination = Item.StoredDestination();
    Record.Status = Item.Status();
    Record.Retries = Item.Retries();
    Record.Level = Item.Level();
    Record.ServerHops = Item.ServerHops();
    Record.SubServerLevel = Item.SubServerLevel();
    Record.FileDate = Item.FileDate();
    Record.FileSize = Item.FileSize();
    Record.FileType = Item.FileType();
    Record.StatusCode = Item.StatusCode();
    Record.ReasonPhrase = Item.ReasonPhrase();
    Record.Referer = Item.Referer();
    Record.ContinueThisGo = Item.ContinueThisGo();
    Record.FileFlags = Item.FileFlags();
    Record.RedirectsTo = Item.RedirectsTo();
    Record.RedirectsTo2 = Item.RedirectsTo2();
    Record.FileOnDisk = Item.FileOnDisk();
    Record.SocketError = Item.SocketError();
    Record.NewFile = Item.NewFile();
    Record.DLActionName = Item.DLActionName();
    Record.Unanswered = Item.Unanswered();
    return Record;
}

inline TFileRecord ReadRecord(TFileList& List, int Position) {
    return ReadRecord(*List.GetItem(Position));
}

// Stands in for the main thread's event loop: functions posted from any
// thread wait here until the test runs them on its own thread.
class MainQueue {
public:
    TPostToMain Poster() {
        return [this](std::function<void()> Function) {
            {
                std::lock_guard<std::mutex> Guard(FLock);
                FQueue.push_back(std::move(Function));
            }
            FPosted.notify_all();
        };
    }

    // Waits up to ten seconds for a posted function and runs it; false when
    // none came.
    bool RunNext() {
        std::function<void()> Function;
        {
            std::unique_lock<std::mutex> Guard(FLock);
            if (!FPosted.wait_for(Guard, std::chrono::seconds(10),
                                  [this] { return !FQueue.empty(); })) {
                return false;
            }
            Function = std::move(FQueue.front());
            FQueue.pop_front();
        }
        Function();
        return true;
    }

    std::size_t Pending() {
        std::lock_guard<std::mutex> Guard(FLock);
        return FQueue.size();
    }

private:
    std::mutex FLock;
    std::condition_variable FPosted;
    std::deque<std::function<void()>> FQueue;
};

} // namespace testsupport
