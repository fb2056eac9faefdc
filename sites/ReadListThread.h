#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TTag;

// Hands a function to the owner's thread (the main thread), to run there
// later; the owner decides how (a queued call in its event loop).
using TPostToMain = std::function<void(std::function<void()>)>;

// Reads a tag file and hands every tag to a handler, on a thread of its own
// (Start) or in the caller's (Execute). When told to stop it ends after the
// current tag. The end handler runs on the reading thread once the whole file
// was read (also when it could not be read, which is logged), never after a
// stop.
class TReadListThread {
public:
    using TTagHandler = std::function<void(TTag& Tag)>;
    using TEndHandler = std::function<void()>;

    TReadListThread(std::string FileName, TTagHandler OnTag, TEndHandler OnEnd);
    // Stops a running thread and waits for it.
    ~TReadListThread();
    TReadListThread(const TReadListThread&) = delete;
    TReadListThread& operator=(const TReadListThread&) = delete;

    void Start();
    // Reads the file in the calling thread.
    void Execute();
    // Asks the reader to stop after the tag it is reading.
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    // Waits until a started thread has ended.
    void WaitFor();

    const std::string& FileName() const { return FFileName; }
    // Tags seen so far.
    std::int64_t TagCount() const;

private:
    const std::string FFileName;
    const TTagHandler FOnTag;
    const TEndHandler FOnEnd;
    std::atomic<bool> FTerminated{false};
    mutable std::mutex FLock;
    std::int64_t FTagCount = 0;
    std::thread FThread;
};
