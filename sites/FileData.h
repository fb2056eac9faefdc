#pragma once

#include "foundation/Exception.h"
#include "sites/FileRecord.h"

#include <cstdint>
#include <string>

// Raised by the file list: a handle used after its release, a file that
// cannot be read or written.
class EFileListError : public Exception {
public:
    using Exception::Exception;
};

class PFileData;

// Whether the record is a request of the program's own rather than a file
// the site links to: the icon asked of every server, a name guessed from a
// script. The site need not have these; their failure is no fault of it.
bool IsProgramsOwnRequest(const PFileData& Item);

// Whether the file is one the site's copy lacks for a fault: what the site's
// error list shows. Stored files, those the site's rules left out and the
// program's own requests (IsProgramsOwnRequest) are not.
bool IsFailedFile(const PFileData& Item);

// A handle on one record of a file list. The record stays in the list; the
// handle reads and writes its fields under the list's lock, so the reader
// thread and the main thread may use the list at once.
class PFileData {
public:
    PFileData() = default;
    virtual ~PFileData() = default;
    PFileData(const PFileData&) = delete;
    PFileData& operator=(const PFileData&) = delete;

    virtual void SetContinueThisGo(bool Value) = 0;
    // Takes a full local path and stores it in the list's stored form.
    virtual void SetDestination(const std::string& Value) = 0;
    virtual void SetFileDate(TDateTime Value) = 0;
    virtual void SetFileFlags(TFileFlags Value) = 0;
    virtual void SetFileOnDisk(bool Value) = 0;
    virtual void SetFileSize(std::int64_t Value) = 0;
    virtual void SetFileType(std::string Value) = 0;
    virtual void SetLevel(std::int32_t Value) = 0;
    virtual void SetNewFile(bool Value) = 0;
    virtual void SetReasonPhrase(std::string Value) = 0;
    virtual void SetRedirectsTo(std::int32_t Value) = 0;
    virtual void SetRedirectsTo2(std::int32_t Value) = 0;
    virtual void SetReferer(std::int32_t Value) = 0;
    virtual void SetRetries(std::int32_t Value) = 0;
    virtual void SetServerHops(std::int32_t Value) = 0;
    virtual void SetSocketError(std::int32_t Value) = 0;
    virtual void SetStatus(TDownloadState Value) = 0;
    virtual void SetStatusCode(std::int32_t Value) = 0;
    virtual void SetSubServerLevel(std::int32_t Value) = 0;
    virtual void SetURL(std::string Value) = 0;

    virtual bool ContinueThisGo() const = 0;
    // The full local path of the file.
    virtual std::string Destination() const = 0;
    virtual TDateTime FileDate() const = 0;
    virtual TFileFlags FileFlags() const = 0;
    virtual bool FileOnDisk() const = 0;
    virtual std::int64_t FileSize() const = 0;
    virtual std::string FileType() const = 0;
    virtual std::int32_t Level() const = 0;
    virtual bool NewFile() const = 0;
    virtual std::string ReasonPhrase() const = 0;
    virtual std::int32_t RedirectsTo() const = 0;
    virtual std::int32_t RedirectsTo2() const = 0;
    virtual std::int32_t Referer() const = 0;
    virtual std::int32_t Retries() const = 0;
    virtual std::int32_t ServerHops() const = 0;
    virtual std::int32_t SocketError() const = 0;
    virtual TDownloadState Status() const = 0;
    virtual std::int32_t StatusCode() const = 0;
    virtual std::int32_t SubServerLevel() const = 0;
    virtual std::string URL() const = 0;

    // The destination as stored, without conversion.
    virtual std::string StoredDestination() const = 0;
    virtual void SetStoredDestination(std::string Value) = 0;
    virtual std::string PostData() const = 0;
    virtual void SetPostData(std::string Value) = 0;
    virtual std::string DLActionName() const = 0;
    virtual void SetDLActionName(std::string Value) = 0;
    virtual std::int32_t Unanswered() const = 0;
    virtual void SetUnanswered(std::int32_t Value) = 0;

    // The record's position in its list.
    virtual int Index() const = 0;
};

class TDiskFileList;

// The handle of a disk file list. Position -2 stands for no record: its URL
// reads "<Unknown>", its Retries 1, its other fields their initial values,
// and its setters do nothing. A released handle (position -1) raises
// EFileListError on every access; a position outside the list raises
// EListError.
class TTextFileData final : public PFileData {
public:
    static constexpr int Released = -1;
    static constexpr int NoRecord = -2;

    // Counts itself in the list's HandleCount.
    TTextFileData(TDiskFileList& List, int Index);
    ~TTextFileData() override;

    // Marks the handle released and takes it out of HandleCount; later
    // accesses raise.
    void Release();

    void SetContinueThisGo(bool Value) override;
    void SetDestination(const std::string& Value) override;
    void SetFileDate(TDateTime Value) override;
    void SetFileFlags(TFileFlags Value) override;
    void SetFileOnDisk(bool Value) override;
    void SetFileSize(std::int64_t Value) override;
    void SetFileType(std::string Value) override;
    void SetLevel(std::int32_t Value) override;
    void SetNewFile(bool Value) override;
    void SetReasonPhrase(std::string Value) override;
    void SetRedirectsTo(std::int32_t Value) override;
    void SetRedirectsTo2(std::int32_t Value) override;
    void SetReferer(std::int32_t Value) override;
    void SetRetries(std::int32_t Value) override;
    void SetServerHops(std::int32_t Value) override;
    void SetSocketError(std::int32_t Value) override;
    // Setting the record at position 1 is also written to the event log.
    void SetStatus(TDownloadState Value) override;
    void SetStatusCode(std::int32_t Value) override;
    void SetSubServerLevel(std::int32_t Value) override;
    void SetURL(std::string Value) override;

    bool ContinueThisGo() const override;
    std::string Destination() const override;
    TDateTime FileDate() const override;
    TFileFlags FileFlags() const override;
    bool FileOnDisk() const override;
    std::int64_t FileSize() const override;
    std::string FileType() const override;
    std::int32_t Level() const override;
    bool NewFile() const override;
    std::string ReasonPhrase() const override;
    std::int32_t RedirectsTo() const override;
    std::int32_t RedirectsTo2() const override;
    std::int32_t Referer() const override;
    std::int32_t Retries() const override;
    std::int32_t ServerHops() const override;
    std::int32_t SocketError() const override;
    TDownloadState Status() const override;
    std::int32_t StatusCode() const override;
    std::int32_t SubServerLevel() const override;
    std::string URL() const override;

    std::string StoredDestination() const override;
    void SetStoredDestination(std::string Value) override;
    std::string PostData() const override;
    void SetPostData(std::string Value) override;
    std::string DLActionName() const override;
    void SetDLActionName(std::string Value) override;
    std::int32_t Unanswered() const override;
    void SetUnanswered(std::int32_t Value) override;

    int Index() const override { return FIndex; }

private:
    // Raises for a released handle, with the wording of the accessor.
    void CheckReleased(const char* Message = nullptr) const;
    template <class T> T Get(T TFileRecord::*Field) const;
    template <class T> void Set(T TFileRecord::*Field, T Value);

    TDiskFileList* FList;
    int FIndex;
};
