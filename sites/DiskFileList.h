#pragma once

#include "foundation/Classes2.h"
#include "foundation/HashLinP.h"
#include "sites/FileList.h"
#include "sites/ReadListThread.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TTag;
namespace platform {
class SafeFileWriter;
}

// The file list of a site run, stored in the site's data folder as
// "FileList.dat" (an older "FileList.cfg" is still read). A lock guards the
// records and both indexes, so a load on the reader thread and the main
// thread may use the list at once.
//
// LoadFromFile, WaitForLoad and the destructor belong to the thread that owns
// the list (the main thread); a background load reports its end there through
// PostToMain.
class TDiskFileList : public TFileList {
public:
    // PostToMain carries the end of a background load to the owner's thread;
    // without it every load runs in the caller's thread.
    TDiskFileList(std::string RootFolder, std::string SiteFolder, TPostToMain PostToMain = {});
    // Stops and waits for a running load; a completion still on its way is
    // then dropped.
    ~TDiskFileList() override;

    int Count() override;
    void IndexRecord(PFileData& Item) override;
    std::unique_ptr<PFileData> GetItem(int Position) override;
    int IndexOfRequestKey(std::string_view URL, std::string_view PostData) override;
    void Clear() override;
    std::unique_ptr<PFileData> NewItem() override;
    int IndexOfDestination(std::string_view LocalFileName) override;
    void ReleaseDestination(int Position) override;
    void ReleaseItem(std::unique_ptr<PFileData>& Item) override;

    // Reads the ".dat" file of that name when it exists: in the background
    // when OnLoaded is given (raised on the owner's thread when the load has
    // ended), else before returning. Otherwise the named older key=value file
    // is read at once, when it exists; OnLoaded is then raised before
    // returning. Raises EFileListError "Error in file: " for a bad line of
    // the older file.
    void LoadFromFile(const std::string& FileName, TFileListEvent OnLoaded) override;
    // Whether the ".dat" file of that name ends where a record ends (or
    // holds none): a file cut short by a crash or a full disk does not, and
    // reading it would give a shorter list without a word. A missing file
    // reads to its end.
    static bool ReadsToEnd(const std::string& FileName);
    // Waits for a background load and raises its OnLoaded at once.
    void WaitForLoad() override;
    // Writes the ".dat" file of that name, replaced safely, then deletes the
    // named older file. Failures are logged and raised again.
    void SaveToFile(const std::string& FileName) override;

protected:
    int AddRecord(TFileRecord Record) override;

private:
    friend class TTextFileData;

    // Runs Fn on the record at Index under the lock; EListError for an index
    // outside the list.
    template <class Fn> decltype(auto) WithRecord(int Index, Fn&& Function) {
        std::lock_guard<std::mutex> Guard(FLock);
        CheckListIndex(Index, FRecords.Count());
        return Function(*FRecords[Index]);
    }

    static std::string RequestKey(std::string_view URL, std::string_view PostData);
    // New empty indexes with room for about Records keys, so that a large
    // list does not grow them step by step; with the lock held.
    void MakeIndexes(int Records);
    // With the lock held.
    void IndexUnlocked(const TFileRecord& Record, int Position);
    int AddUnlocked(TFileRecord Record);

    // Loading (DiskFileListLoad.cpp).
    void ReadTag(TTag& Tag);
    // Reads the ".dat" file when every record of it is in the form
    // SaveToFile writes; false, with nothing read, when one is not.
    bool ReadWrittenForm(const std::string& DataFile);
    void ReadOldFile(const std::string& FileName);
    void StopReader();
    void FinishLoad(std::uint64_t RunId);
    void ApplyDestination(TFileRecord& Record, const std::vector<std::string>& Values,
                          bool FirstRecord);

    // Writes every record under the lock; the file is made safe afterwards.
    void WriteRecords(platform::SafeFileWriter& Writer);

    std::mutex FLock;
    TObjectList<TFileRecord> FRecords;
    using TIndex = ThtHashTableLinear<std::int32_t>;
    std::unique_ptr<TIndex> FRequestIndex;
    std::unique_ptr<TIndex> FDestinationIndex;

    TPostToMain FPostToMain;
    TFileListEvent FOnLoaded;
    std::unique_ptr<TReadListThread> FReader;
    // Numbers the loads, so the end of an older one never completes a newer.
    std::uint64_t FRunId = 0;
    bool FLoadPending = false;
    // Shared with the completions on their way: expired once the list is gone.
    std::shared_ptr<TDiskFileList*> FAlive;
};
