/*
 * Writes a file list to its .dat file. SaveToFile opens a safe writer, WriteRecords feeds it the
 * records as text in pieces, and a list under the old name is deleted only after Commit has
 * succeeded.
 */
#include "sites/DiskFileList.h"

#include "foundation/FileUtil.h"
#include "foundation/Logging.h"
#include "platform/SafeFile.h"
#include "sites/FileListFormat.h"

#include <filesystem>

namespace {

// Text is handed to the file in pieces of about this size, so that a large
// list never stands in memory twice.
constexpr std::size_t PieceSize = 1 << 20;

} // namespace

void TDiskFileList::WriteRecords(platform::SafeFileWriter& Writer) {
    std::string Text;
    Text.reserve(PieceSize + 4096);
    // Fetched before the guard is taken, so SecretValues runs without FLock held by this method.
    const std::vector<std::string> Secrets = SecretValues();
    std::lock_guard<std::mutex> Guard(FLock);
    for (const auto& Record : FRecords.List()) {
        AppendFileRecordText(Text, *Record, RelativeDestination(Record->Destination), Secrets);
        if (Text.size() >= PieceSize) {
            Writer.Write(Text);
            Text.clear();
        }
    }
    // Writes the rest that never reached PieceSize; for an empty list this is the one write, of
    // empty text.
    Writer.Write(Text);
}

void TDiskFileList::SaveToFile(const std::string& FileName) {
    try {
        const std::string DataFile = platform::WithExtension(FileName, ".dat");
        platform::SafeFileWriter Writer(DataFile);
        WriteRecords(Writer);
        if (!Writer.Commit()) {
            throw EFileListError("Cannot create file " + DataFile);
        }
        // With an error_code the check answers false for a missing or unreadable path instead of
        // throwing after the new list is already committed.
        std::error_code Missing;
        if (FileName != DataFile && std::filesystem::is_regular_file(FileName, Missing)) {
            DeleteFileNotify(FileName);
        }
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("WriteFileListHTML: ") + Error.what());
        throw;
    }
}
