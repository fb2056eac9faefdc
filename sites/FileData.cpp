#include "sites/FileData.h"

#include "foundation/Logging.h"
#include "sites/DiskFileList.h"

namespace {

// The default text for a released handle, also raised when a destination is asked of or given to
// the no-record handle.
const char* const FreedMessage = "FileData in uses after it has been freed";

// What the no-record handle reads.
const TFileRecord& UnknownRecord() {
    // Built once on first use, which C++ makes thread-safe for a local static, and const
    // afterwards, so it can be read without the list's lock.
    static const TFileRecord Record = [] {
        TFileRecord Unknown;
        Unknown.URL = "<Unknown>";
        Unknown.Retries = 1;
        return Unknown;
    }();
    return Record;
}

} // namespace

// Either flag alone is enough.
bool IsProgramsOwnRequest(const PFileData& Item) {
    return (Item.FileFlags() & (TFileFlag::FavIcon | TFileFlag::Guess)) != 0;
}

// Works by exclusion: a state not named here, such as TooSmall or Aborted, counts as failed, and
// so would a newly added one. Status and flags are read in two separate calls, so another thread
// may change the record in between.
bool IsFailedFile(const PFileData& Item) {
    const TDownloadState State = Item.Status();
    return State != TDownloadState::Success && State != TDownloadState::TooLarge &&
           State != TDownloadState::TooOld && State != TDownloadState::WrongType &&
           State != TDownloadState::FilteredOut && !IsProgramsOwnRequest(Item);
}

// The index is not checked here; a position outside the list shows up only at the first access. A
// no-record handle is counted as well. The list is held by plain pointer and must outlive the
// handle, whose destructor may still lower the count.
TTextFileData::TTextFileData(TDiskFileList& List, int Index) : FList(&List), FIndex(Index) {
    ++FList->FHandleCount;
}

TTextFileData::~TTextFileData() {
    Release();
}

// Can be called repeatedly: the first call marks the handle, so a later one, or the destructor,
// does not lower the count a second time.
void TTextFileData::Release() {
    if (FIndex != Released) {
        FIndex = Released;
        --FList->FHandleCount;
    }
}

void TTextFileData::CheckReleased(const char* Message) const {
    if (FIndex == Released) {
        throw EFileListError(Message != nullptr ? Message : FreedMessage);
    }
}

// The released check comes before the no-record case, and only a real position reaches the list.
// The lambda returns the field by value, so the caller gets a copy that stays valid after
// WithRecord has ended. For the no-record handle, Get(&TFileRecord::Retries) gives 1.
template <class T> T TTextFileData::Get(T TFileRecord::*Field) const {
    CheckReleased();
    if (FIndex == NoRecord) {
        return UnknownRecord().*Field;
    }
    return FList->WithRecord(FIndex, [Field](const TFileRecord& Record) { return Record.*Field; });
}

// Value is this method's own copy, so it can be moved into the record. For the no-record handle it
// is dropped without an error.
template <class T> void TTextFileData::Set(T TFileRecord::*Field, T Value) {
    CheckReleased();
    if (FIndex == NoRecord) {
        return;
    }
    FList->WithRecord(FIndex,
                      [Field, &Value](TFileRecord& Record) { Record.*Field = std::move(Value); });
}

// ---------------------------------------------------------------- setters

void TTextFileData::SetContinueThisGo(bool Value) {
    Set(&TFileRecord::ContinueThisGo, Value);
}

// Does not go through Set, because the path must be converted by the list first, and because a
// no-record handle raises here instead of ignoring the value. The conversion runs inside
// WithRecord, so under the list's lock.
void TTextFileData::SetDestination(const std::string& Value) {
    CheckReleased();
    if (FIndex == NoRecord) {
        throw EFileListError(FreedMessage);
    }
    FList->WithRecord(FIndex, [this, &Value](TFileRecord& Record) {
        Record.Destination = FList->StoredDestinationOf(Value);
    });
}

// Each of these setters is a separate visit to the list. Several calls in a row are not one atomic
// change, and another thread may see the record half updated.
void TTextFileData::SetFileDate(TDateTime Value) {
    Set(&TFileRecord::FileDate, Value);
}
void TTextFileData::SetFileFlags(TFileFlags Value) {
    Set(&TFileRecord::FileFlags, Value);
}
void TTextFileData::SetFileOnDisk(bool Value) {
    Set(&TFileRecord::FileOnDisk, Value);
}
void TTextFileData::SetFileSize(std::int64_t Value) {
    Set(&TFileRecord::FileSize, Value);
}
// Text setters take their argument by value and move it along, so a caller that passes a temporary
// avoids a copy.
void TTextFileData::SetFileType(std::string Value) {
    Set(&TFileRecord::FileType, std::move(Value));
}
void TTextFileData::SetLevel(std::int32_t Value) {
    Set(&TFileRecord::Level, Value);
}
void TTextFileData::SetNewFile(bool Value) {
    Set(&TFileRecord::NewFile, Value);
}
void TTextFileData::SetReasonPhrase(std::string Value) {
    Set(&TFileRecord::ReasonPhrase, std::move(Value));
}
void TTextFileData::SetRedirectsTo(std::int32_t Value) {
    Set(&TFileRecord::RedirectsTo, Value);
}
void TTextFileData::SetRedirectsTo2(std::int32_t Value) {
    Set(&TFileRecord::RedirectsTo2, Value);
}
void TTextFileData::SetReferer(std::int32_t Value) {
    Set(&TFileRecord::Referer, Value);
}
void TTextFileData::SetRetries(std::int32_t Value) {
    Set(&TFileRecord::Retries, Value);
}
void TTextFileData::SetServerHops(std::int32_t Value) {
    Set(&TFileRecord::ServerHops, Value);
}
void TTextFileData::SetSocketError(std::int32_t Value) {
    Set(&TFileRecord::SocketError, Value);
}

// Set runs first, so a released handle raises before anything is logged. The log line is written
// after WithRecord has returned.
void TTextFileData::SetStatus(TDownloadState Value) {
    Set(&TFileRecord::Status, Value);
    if (FIndex == 1) {
        GetLog().Add("Setting Record 1 to " + std::string(DownloadStateName(Value)));
    }
}

void TTextFileData::SetStatusCode(std::int32_t Value) {
    Set(&TFileRecord::StatusCode, Value);
}
void TTextFileData::SetSubServerLevel(std::int32_t Value) {
    Set(&TFileRecord::SubServerLevel, Value);
}
void TTextFileData::SetURL(std::string Value) {
    Set(&TFileRecord::URL, std::move(Value));
}

// ---------------------------------------------------------------- getters

bool TTextFileData::ContinueThisGo() const {
    return Get(&TFileRecord::ContinueThisGo);
}

// The reverse of SetDestination: the stored form is expanded to a full path inside WithRecord. The
// no-record handle raises, as it has no path to give.
std::string TTextFileData::Destination() const {
    CheckReleased();
    if (FIndex == NoRecord) {
        throw EFileListError(FreedMessage);
    }
    return FList->WithRecord(FIndex, [this](const TFileRecord& Record) {
        return FList->FullDestination(Record.Destination);
    });
}

// Each getter fetches its field anew, so two calls may show different moments of a record that
// another thread is changing.
TDateTime TTextFileData::FileDate() const {
    return Get(&TFileRecord::FileDate);
}
TFileFlags TTextFileData::FileFlags() const {
    return Get(&TFileRecord::FileFlags);
}
bool TTextFileData::FileOnDisk() const {
    return Get(&TFileRecord::FileOnDisk);
}
std::int64_t TTextFileData::FileSize() const {
    return Get(&TFileRecord::FileSize);
}
std::string TTextFileData::FileType() const {
    return Get(&TFileRecord::FileType);
}
std::int32_t TTextFileData::Level() const {
    return Get(&TFileRecord::Level);
}
bool TTextFileData::NewFile() const {
    return Get(&TFileRecord::NewFile);
}
std::string TTextFileData::ReasonPhrase() const {
    return Get(&TFileRecord::ReasonPhrase);
}
std::int32_t TTextFileData::RedirectsTo() const {
    return Get(&TFileRecord::RedirectsTo);
}
std::int32_t TTextFileData::RedirectsTo2() const {
    return Get(&TFileRecord::RedirectsTo2);
}
std::int32_t TTextFileData::Referer() const {
    return Get(&TFileRecord::Referer);
}
std::int32_t TTextFileData::Retries() const {
    return Get(&TFileRecord::Retries);
}
std::int32_t TTextFileData::ServerHops() const {
    return Get(&TFileRecord::ServerHops);
}
std::int32_t TTextFileData::SocketError() const {
    return Get(&TFileRecord::SocketError);
}
TDownloadState TTextFileData::Status() const {
    return Get(&TFileRecord::Status);
}
std::int32_t TTextFileData::StatusCode() const {
    return Get(&TFileRecord::StatusCode);
}
std::int32_t TTextFileData::SubServerLevel() const {
    return Get(&TFileRecord::SubServerLevel);
}
std::string TTextFileData::URL() const {
    return Get(&TFileRecord::URL);
}

// ---------------------------------------------------------------- unconverted

std::string TTextFileData::StoredDestination() const {
    if (FIndex == NoRecord) {
        throw EFileListError(FreedMessage);
    }
    return Get(&TFileRecord::Destination);
}

// Stores the text exactly as given, so it must already be in the list's stored form;
// SetDestination is the one that converts a full path.
void TTextFileData::SetStoredDestination(std::string Value) {
    if (FIndex == NoRecord) {
        throw EFileListError(FreedMessage);
    }
    Set(&TFileRecord::Destination, std::move(Value));
}

std::string TTextFileData::PostData() const {
    // Checked ahead of Get so that this accessor raises its own wording; the check inside Get then
    // finds nothing more to report.
    CheckReleased("FileData in use after it has been freed");
    return Get(&TFileRecord::PostData);
}

// Has no wording of its own: on a released handle Set raises the default message, not the one
// PostData uses.
void TTextFileData::SetPostData(std::string Value) {
    Set(&TFileRecord::PostData, std::move(Value));
}

std::string TTextFileData::DLActionName() const {
    return Get(&TFileRecord::DLActionName);
}

void TTextFileData::SetDLActionName(std::string Value) {
    Set(&TFileRecord::DLActionName, std::move(Value));
}

std::int32_t TTextFileData::Unanswered() const {
    return Get(&TFileRecord::Unanswered);
}

// Replaces the number outright. Counting up takes a read and then a write, two separate visits to
// the list, so increments from two threads could be lost.
void TTextFileData::SetUnanswered(std::int32_t Value) {
    Set(&TFileRecord::Unanswered, Value);
}
