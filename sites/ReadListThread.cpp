#include "sites/ReadListThread.h"

#include "foundation/Logging.h"
#include "foundation/TagModel.h"
#include "foundation/TagTokenizer.h"
#include "platform/CrashReport.h"

namespace {

// Thrown from the tag handler to leave the tokenizer, which has no stop call.
struct TStopReading {};

} // namespace

TReadListThread::TReadListThread(std::string FileName, TTagHandler OnTag, TEndHandler OnEnd)
    : FFileName(std::move(FileName)), FOnTag(std::move(OnTag)), FOnEnd(std::move(OnEnd)) {}

TReadListThread::~TReadListThread() {
    Terminate();
    WaitFor();
}

void TReadListThread::Start() {
    FThread = platform::StartThread([this] { Execute(); });
}

void TReadListThread::WaitFor() {
    if (FThread.joinable()) {
        FThread.join();
    }
}

std::int64_t TReadListThread::TagCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FTagCount;
}

void TReadListThread::Execute() {
    TParseHTML Parser;
    // Each record tag is freed when the next one begins instead of piling up
    // among the open tags until the end of a large file.
    Parser.SetFreeTags(false);
    Parser.OnTagEnd = [this](TCustomParseHTML*, TTag* Tag) {
        {
            std::lock_guard<std::mutex> Guard(FLock);
            ++FTagCount;
        }
        FOnTag(*Tag);
        if (FTerminated) {
            throw TStopReading{};
        }
    };
    try {
        Parser.ParseFile(FFileName);
    } catch (const TStopReading&) {
        return;
    } catch (const std::exception& Error) {
        GetLog().Add("Read filelist: " + FFileName + ": " + Error.what());
    }
    if (!FTerminated && FOnEnd) {
        FOnEnd();
    }
}
