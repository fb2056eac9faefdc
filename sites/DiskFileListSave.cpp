#include "sites/DiskFileList.h"

#include "foundation/FileUtil.h"
#include "foundation/Logging.h"
#include "platform/SafeFile.h"
#include "sites/FileListFormat.h"

#include <filesystem>

std::string TDiskFileList::FormatRecords() {
    std::lock_guard<std::mutex> Guard(FLock);
    std::string Text;
    std::size_t Size = 0;
    for (const auto& Record : FRecords.List()) {
        Size += 400 + Record->URL.size() + Record->Destination.size();
    }
    Text.reserve(Size);
    for (const auto& Record : FRecords.List()) {
        AppendFileRecordText(Text, *Record, RelativeDestination(Record->Destination));
    }
    return Text;
}

void TDiskFileList::SaveToFile(const std::string& FileName) {
    try {
        const std::string DataFile = platform::WithExtension(FileName, ".dat");
        if (!platform::ReplaceFileSafely(DataFile, FormatRecords())) {
            throw EFileListError("Cannot create file " + DataFile);
        }
        std::error_code Missing;
        if (FileName != DataFile && std::filesystem::is_regular_file(FileName, Missing)) {
            DeleteFileNotify(FileName);
        }
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("WriteFileListHTML: ") + Error.what());
        throw;
    }
}
