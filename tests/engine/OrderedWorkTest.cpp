#include "engine/parse/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Counts the tasks dropped: a task owns a token, and a dropped task frees it.
struct TDropCount {
    std::mutex Lock;
    std::condition_variable Changed;
    int Dropped = 0;

    void Drop() {
        std::lock_guard<std::mutex> Guard(Lock);
        ++Dropped;
        Changed.notify_all();
    }
};

struct TTokenFree {
    TDropCount* Count;
    void operator()(int* Token) const {
        delete Token;
        Count->Drop();
    }
};

struct TCountedTask {
    int Number = 0;
    std::unique_ptr<int, TTokenFree> Token;
};

// A stop waits for the task a worker has in hand and drops the tasks still
// waiting: none of them runs.
TEST(OrderedWork, AClearRunsOnlyTheTasksInHand) {
    TDropCount Drops;
    std::atomic<int> Ran{0};
    std::mutex Lock;
    std::condition_variable Started;
    bool FirstStarted = false;
    constexpr int Queued = 16;
    TOrderedWork<TCountedTask> Work(1, [&](int, TCountedTask& Task) {
        if (Task.Number == 0) {
            {
                std::lock_guard<std::mutex> Guard(Lock);
                FirstStarted = true;
            }
            Started.notify_all();
            // The task in hand ends once the waiting ones are dropped; a
            // clear that never drops them lets it end after a while, so that
            // the fault shows as a count rather than as a hang.
            std::unique_lock<std::mutex> Guard(Drops.Lock);
            Drops.Changed.wait_for(Guard, std::chrono::seconds(10),
                                   [&] { return Drops.Dropped >= Queued - 1; });
        }
        ++Ran;
    });
    for (int Number = 0; Number < Queued; ++Number)
        Work.Add({Number, std::unique_ptr<int, TTokenFree>(new int(Number), {&Drops})});
    {
        std::unique_lock<std::mutex> Guard(Lock);
        Started.wait(Guard, [&] { return FirstStarted; });
    }
    Work.Clear();
    EXPECT_EQ(Ran, 1);
    EXPECT_EQ(Drops.Dropped, Queued);

    // The work goes on with what is added afterwards.
    Work.Add({Queued, std::unique_ptr<int, TTokenFree>(new int(0), {&Drops})});
    EXPECT_EQ(Work.Front().Number, Queued);
    Work.Pop();
    EXPECT_EQ(Ran, 2);
}

} // namespace
