#pragma once

#include "sites/FileList.h"

#include <memory>

// A handle on one record of a file list that goes back to its list when it
// goes out of scope, also when the work on the record raises.
class THeldRecord {
public:
    THeldRecord(TFileList& List, int Position) : FList(List), FItem(List.GetItem(Position)) {}
    ~THeldRecord() { FList.ReleaseItem(FItem); }
    THeldRecord(const THeldRecord&) = delete;
    THeldRecord& operator=(const THeldRecord&) = delete;

    PFileData& operator*() const { return *FItem; }
    PFileData* operator->() const { return FItem.get(); }

private:
    TFileList& FList;
    std::unique_ptr<PFileData> FItem;
};
