#pragma once

#include "platform/CrashReport.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Tasks done by a few worker threads and taken back by one owner thread in
// the order they were added: the owner adds tasks ahead, takes the oldest
// once it is done, and does whatever must happen in order with it. A task
// holds its own input and output.
//
// Only the owner calls the member functions. A failure the work raises is
// raised again from Front for its task.
template <class TTask> class TOrderedWork {
public:
    using TWork = std::function<void(int Worker, TTask& Task)>;

    // Starts Workers threads (at least one); Work(Worker, Task) runs on the
    // thread numbered Worker, 0 to Workers - 1, with one task at a time.
    TOrderedWork(int Workers, TWork Work) : FWork(std::move(Work)) {
        for (int Worker = 0; Worker < std::max(Workers, 1); ++Worker)
            FThreads.push_back(platform::StartThread([this, Worker] { Run(Worker); }));
    }

    // Waits for the tasks in hand; the others are dropped.
    ~TOrderedWork() {
        Clear();
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FEnding = true;
        }
        FHandOut.notify_all();
        for (std::thread& Thread : FThreads)
            Thread.join();
    }

    TOrderedWork(const TOrderedWork&) = delete;
    TOrderedWork& operator=(const TOrderedWork&) = delete;

    int Workers() const { return static_cast<int>(FThreads.size()); }

    void Add(TTask Task) {
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FSlots.push_back(std::make_unique<TSlot>(std::move(Task)));
        }
        FHandOut.notify_one();
    }

    // The oldest task not taken (there must be one), once it is done; valid
    // until Pop or Clear.
    TTask& Front() {
        std::unique_lock<std::mutex> Guard(FLock);
        FDone.wait(Guard, [this] { return FSlots.front()->State == TState::Done; });
        TSlot& Slot = *FSlots.front();
        if (Slot.Error)
            std::rethrow_exception(Slot.Error);
        return Slot.Task;
    }

    // Drops the oldest task, which Front gave.
    void Pop() {
        std::lock_guard<std::mutex> Guard(FLock);
        FSlots.pop_front();
        --FHanded;
    }

    // Waits for the tasks in hand and drops every task not taken. The tasks
    // not handed out yet go first, so that no worker takes one meanwhile.
    void Clear() {
        std::unique_lock<std::mutex> Guard(FLock);
        FSlots.erase(FSlots.begin() + static_cast<std::ptrdiff_t>(FHanded), FSlots.end());
        FDone.wait(Guard, [this] { return FRunning == 0; });
        FSlots.clear();
        FHanded = 0;
    }

private:
    enum class TState { Waiting, Running, Done };
    struct TSlot {
        explicit TSlot(TTask&& Value) : Task(std::move(Value)) {}
        TTask Task;
        TState State = TState::Waiting;
        std::exception_ptr Error;
    };

    void Run(int Worker) {
        std::unique_lock<std::mutex> Guard(FLock);
        for (;;) {
            FHandOut.wait(Guard, [this] { return FEnding || FHanded < FSlots.size(); });
            if (FEnding)
                return;
            TSlot& Slot = *FSlots[FHanded++];
            Slot.State = TState::Running;
            ++FRunning;
            Guard.unlock();
            std::exception_ptr Error;
            try {
                FWork(Worker, Slot.Task);
            } catch (...) {
                Error = std::current_exception();
            }
            Guard.lock();
            Slot.Error = Error;
            Slot.State = TState::Done;
            --FRunning;
            FDone.notify_all();
        }
    }

    const TWork FWork;
    std::mutex FLock;
    // Wakes the workers: a task to hand out, or the end.
    std::condition_variable FHandOut;
    // Wakes the owner: a task done.
    std::condition_variable FDone;
    // The tasks not taken, oldest first; those before FHanded are handed out.
    std::deque<std::unique_ptr<TSlot>> FSlots;
    std::size_t FHanded = 0;
    int FRunning = 0;
    bool FEnding = false;
    std::vector<std::thread> FThreads;
};
