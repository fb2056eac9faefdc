#include "platform/CrashReport.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Everything the handlers touch is set up before they can run: a signal
// handler may call only async-signal-safe functions, so no allocation and
// no stdio there.
std::array<char, 4096> ReportFile{};
// The lines each report starts with: the program, and the Qt it runs on.
std::array<char, 512> ReportHeader{};
constexpr std::array<int, 5> FatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A stack of its own for the handler, so that a stack overflow can still be
// reported: the main thread's, and one for every thread started here.
constexpr std::size_t SignalStackSize = 64 * 1024;
std::array<char, SignalStackSize> AlternateStack{};
constexpr int MaxFrames = 64;

void WriteText(int File, const char* Text) {
    size_t Left = std::strlen(Text);
    while (Left > 0) {
        const ssize_t Written = ::write(File, Text, Left);
        if (Written <= 0)
            return;
        Text += Written;
        Left -= static_cast<size_t>(Written);
    }
}

// A number in decimal without any library call that could allocate.
void WriteNumber(int File, long long Value) {
    char Digits[24];
    int At = sizeof(Digits) - 1;
    Digits[At] = '\0';
    const bool Negative = Value < 0;
    unsigned long long Rest = Negative ? 0ULL - static_cast<unsigned long long>(Value)
                                       : static_cast<unsigned long long>(Value);
    do {
        Digits[--At] = static_cast<char>('0' + Rest % 10);
        Rest /= 10;
    } while (Rest != 0 && At > 1);
    if (Negative)
        Digits[--At] = '-';
    WriteText(File, Digits + At);
}

const char* SignalName(int Signal) {
    switch (Signal) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "signal";
    }
}

// Appends one report: Reason, Detail (may be null), the time in seconds
// since 1970, the process and the backtrace of the calling thread.
void WriteReport(const char* Reason, const char* Detail) {
    if (ReportFile[0] == '\0')
        return;
    const int File = ::open(ReportFile.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (File < 0)
        return;
    WriteText(File, "---- crash report ----\n");
    WriteText(File, ReportHeader.data());
    WriteText(File, "reason: ");
    WriteText(File, Reason);
    if (Detail != nullptr) {
        WriteText(File, ": ");
        WriteText(File, Detail);
    }
    WriteText(File, "\ntime: ");
    WriteNumber(File, static_cast<long long>(std::time(nullptr)));
    WriteText(File, "\nprocess: ");
    WriteNumber(File, static_cast<long long>(::getpid()));
    WriteText(File, "\nbacktrace:\n");
    void* Frames[MaxFrames];
    const int Count = ::backtrace(Frames, MaxFrames);
    ::backtrace_symbols_fd(Frames, Count, File);
    WriteText(File, "\n");
    ::close(File);
}

void OnFatalSignal(int Signal) {
    WriteReport(SignalName(Signal), nullptr);
    // Ends the process as the signal would have: with its default action.
    std::signal(Signal, SIG_DFL);
    ::raise(Signal);
}

void OnTerminate() {
    // The exception that ended the program, when there is one.
    const char* Detail = nullptr;
    if (const std::exception_ptr Current = std::current_exception()) {
        try {
            std::rethrow_exception(Current);
        } catch (const std::exception& Error) {
            Detail = Error.what();
        } catch (...) {
            Detail = "an exception of unknown type";
        }
    }
    WriteReport("std::terminate", Detail);
    // abort would report a second time.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// Copies Text into Target, cut to fit, always ended.
template <std::size_t N> void Keep(std::array<char, N>& Target, const std::string& Text) {
    const size_t Length = std::min(Text.size(), N - 1);
    std::memcpy(Target.data(), Text.data(), Length);
    Target[Length] = '\0';
}

// The calling thread's own signal stack while this lives; the stack it had
// before (none, or a sanitizer's) comes back when it goes.
class TThreadSignalStack {
public:
    TThreadSignalStack() : FMemory(std::make_unique<char[]>(SignalStackSize)) {
        stack_t Stack{};
        Stack.ss_sp = FMemory.get();
        Stack.ss_size = SignalStackSize;
        FSet = ::sigaltstack(&Stack, &FBefore) == 0;
    }
    ~TThreadSignalStack() {
        if (FSet) {
            FBefore.ss_flags &= SS_DISABLE;
            ::sigaltstack(&FBefore, nullptr);
        }
    }
    TThreadSignalStack(const TThreadSignalStack&) = delete;
    TThreadSignalStack& operator=(const TThreadSignalStack&) = delete;

private:
    std::unique_ptr<char[]> FMemory;
    stack_t FBefore{};
    bool FSet = false;
};

} // namespace

void InstallCrashReport(const std::string& fileName, const std::string& program,
                        const std::string& qtVersion) {
    Keep(ReportFile, fileName);
    std::string Header;
    if (!program.empty())
        Header += "program: " + program + "\n";
    if (!qtVersion.empty())
        Header += "Qt: " + qtVersion + "\n";
    Keep(ReportHeader, Header);
    // The first backtrace loads the unwinder, which allocates: done here,
    // not inside a handler.
    void* Frame[1];
    ::backtrace(Frame, 1);

    stack_t Stack{};
    Stack.ss_sp = AlternateStack.data();
    Stack.ss_size = AlternateStack.size();
    ::sigaltstack(&Stack, nullptr);
    struct sigaction Action {};
    Action.sa_handler = OnFatalSignal;
    Action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : FatalSignals)
        ::sigaction(Signal, &Action, nullptr);
    std::set_terminate(OnTerminate);
}

std::thread StartThread(std::function<void()> Body) {
    return std::thread([Body = std::move(Body)] {
        const TThreadSignalStack Stack;
        Body();
    });
}

} // namespace platform
