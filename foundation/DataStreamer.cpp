/*
 * Loads and saves one tag file on behalf of several registered parts. Load parses the file and
 * passes each tag to the readers as the parser finishes it; Save collects the text of each writer
 * into a new file that takes the old one's place only on Commit. Both walk the same registrations,
 * so the order of AddItem calls sets the order of records in the file.
 */
#include "foundation/DataStreamer.h"

#include "foundation/Logging.h"
#include "foundation/TagTokenizer.h"
#include "platform/SafeFile.h"

#include <exception>
#include <filesystem>

void TDataStreamer::AddItem(const void* Owner, TStreamerWriteEvent OnWrite,
                            TStreamerReadEvent OnRead) {
    auto item = std::make_unique<TStreamerData>();
    item->Owner = Owner;
    item->OnWrite = std::move(OnWrite);
    item->OnRead = std::move(OnRead);
    FItems.Add(std::move(item));
}

void TDataStreamer::RemoveItem(const void* Owner) {
    // Searching from the end finds the newest registration; older ones of the same owner stay.
    for (int I = FItems.Count() - 1; I >= 0; --I) {
        if (FItems[I]->Owner == Owner) {
            FItems.Delete(I);
            return;
        }
    }
}

void TDataStreamer::Load() {
    std::error_code error;
    // With the error code argument, exists reports a failed check as false instead of throwing, so
    // such a file is treated as missing.
    if (FFileName.empty() || !std::filesystem::exists(FFileName, error)) {
        return;
    }
    TParseHTML parser;
    parser.SetFreeTags(true);
    parser.OnTagDone = [this](TCustomParseHTML*, TTag* Tag) {
        // By index: a reader may register or unregister a part.
        for (int I = 0; I < FItems.Count(); ++I) {
            if (FItems[I]->OnRead) {
                FItems[I]->OnRead(this, Tag);
            }
        }
    };
    parser.ParseFile(FFileName);
}

bool TDataStreamer::Save() {
    if (FFileName.empty()) {
        throw EDataStreamerError("Cannot create file \"\"");
    }
    // Its backup is known by its stem: "NewData.bak".
    platform::SafeFileWriter file(FFileName, platform::FileAccess::Shared,
                                  platform::FileRole::StemNamedDataFile);
    if (!file.Ok()) {
        throw EDataStreamerError("Cannot create file \"" + file.TempPath() + "\"");
    }
    bool failed = false;
    std::string failure;
    for (int I = 0; I < FItems.Count(); ++I) {
        std::string records;
        try {
            if (FItems[I]->OnWrite) {
                FItems[I]->OnWrite(this, records);
            }
        } catch (const std::exception& Error) {
            failed = true;
            // When several writers fail, the last failure is the one logged.
            failure = Error.what();
        } catch (...) {
            failed = true;
            failure = "unknown error";
        }
        // Text that a writer added before raising is written too, which does no harm because the
        // failed flag leads to Abort instead of Commit.
        file.Write(records);
    }
    if (failed) {
        file.Abort();
        GetLog().Add("Error saving " + FFileName + ": " + failure +
                     "; the file was kept as it was");
        return false;
    }
    if (!file.Commit()) {
        GetLog().Add("Error saving " + FFileName + ": the new file could not be written");
        return false;
    }
    return true;
}

TDataStreamer& DataStreamer() {
    // Unlike the command manager, this object is destroyed at process exit, together with the
    // registrations it still holds.
    static TDataStreamer Instance;
    return Instance;
}
