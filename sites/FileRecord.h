#pragma once

#include "foundation/DateTime.h"
#include "sites/DownloadState.h"

#include <cstdint>
#include <string>

// The flags of one file, one bit each.
using TFileFlags = std::uint8_t;

struct TFileFlag {
    // The local name's extension was changed to match the file's type.
    static constexpr TFileFlags NewExtension = 1 << 0;
    // The file still carries its ".temp" copy; never stored.
    static constexpr TFileFlags HasTemp = 1 << 1;
    static constexpr TFileFlags FavIcon = 1 << 2;
    // A start page of the site.
    static constexpr TFileFlags RootFile = 1 << 3;
    // The page is not to be parsed.
    static constexpr TFileFlags NoParse = 1 << 4;
    // Found in a script string, where only the answer tells a page: read for
    // links (NoParse dropped) when its answer is "text/html".
    static constexpr TFileFlags ReadIfPage = 1 << 5;
    // Named by a string in a script: a guess at a file, which the site may
    // not hold. Its failure is no broken link of the site.
    static constexpr TFileFlags Guess = 1 << 6;
};

// What a site run knows of one file. The initial values are those a record
// gets before anything is known of it (the file list's InitRecord).
struct TFileRecord {
    // The address the file is requested from.
    std::string URL;
    // Form data of a POST request; empty for GET.
    std::string PostData;
    // The stored form of the local name: relative to the site folder, or an
    // absolute path in lists whose destinations are absolute.
    std::string Destination;
    TDownloadState Status = TDownloadState::Success;
    std::int32_t Retries = 0;
    // Link depth from the start address.
    std::int32_t Level = 0;
    // Servers crossed from the start server.
    std::int32_t ServerHops = 0;
    // Link depth on the current server.
    std::int32_t SubServerLevel = 0;
    // The file's date from the server.
    TDateTime FileDate = 0;
    // Size in bytes; -1 while the size is not yet known.
    std::int64_t FileSize = 0;
    // The MIME type the server gave.
    std::string FileType;
    std::int32_t StatusCode = 0;
    std::string ReasonPhrase;
    // Position of the record of the page that linked here; -1 none.
    std::int32_t Referer = -1;
    // The file is to be fetched again in the continued run.
    bool ContinueThisGo = false;
    TFileFlags FileFlags = 0;
    // Positions of the records this one redirects to; -1 none.
    std::int32_t RedirectsTo = -1;
    std::int32_t RedirectsTo2 = -1;
    // The file exists in the local copy.
    bool FileOnDisk = false;
    // Socket error code of the last attempt; 0 none.
    std::int32_t SocketError = 0;
    // The file is new in this run.
    bool NewFile = false;
    // The web action that the start address of this page names.
    std::string DLActionName;
    // Runs that ended with the file waiting for a server that gave it no
    // answer: after a few it is given up rather than waited for again.
    std::int32_t Unanswered = 0;

    bool operator==(const TFileRecord&) const = default;
};
