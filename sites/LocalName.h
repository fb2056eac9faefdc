#pragma once

#include "sites/FileList.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// The local file names of the records of a site's file list.

// The full local path of the record's file; empty when the record has none
// (its stored destination was refused when the list was read, because it lay
// outside the site folder, or was never set). Without this check such a
// record would name the site folder itself.
std::string LocalFileOf(const PFileData& Item);

// The local name a found link is stored under, made fit for the disk:
// - a "file://" address loses its scheme ("file:///a/b" gives "/a/b");
// - the name is cut at the first "#";
// - a name with a query ("?") or a link with post data becomes the part
//   before the "?", ".", the number of records in the list and ".html"
//   ("/s/list.asp?id=3" with 17 records gives "/s/list.asp.17.html"), a
//   folder's "index" comes first ("/s/?id=3" gives "/s/index.17.html"); the
//   result is then true;
// - every "%20" becomes a blank, then every "%" becomes "$";
// - characters no file name may hold, and every control character, are
//   written as hexadecimal digits (`MakeValidFileName`).
bool AdjustLocalName(TFileList& FileList, std::string_view PostData, std::string& LocalName);

// The local name of the record's file with an extension that fits the MIME
// type the server gave (`FileTypes`, `MimeTypes`); empty without a record or
// when the record has no local file.
// - A favourite icon, a file of a generic or missing type
//   ("application/octet-stream", none) and a file whose extension already
//   fits its type ("a.js" as text/javascript) keep their name.
// - A page (text/html) keeps ".html" and ".htm"; any other name gets ".html"
//   appended ("page.php.html") and the record the flag NewExtension; once
//   the flag is set, the extension is replaced instead ("page.html").
// - JPEG and GIF pictures get the usual extension of their type, and ZIP
//   archives ".zip", by the same rule.
// - Any other type has its extension replaced by its usual one, and the
//   record gets NewExtension; a type nobody knows keeps the name.
std::string GetLocalFileNameForType(PFileData* Item);

// The names `GetLocalFileNameForType` gives the records of one file list,
// kept distinct: when the new name of one record is already the local file
// of another, or was given first to another record ("page.php" and
// "page.asp" both becoming "page.html"), the record's position goes before
// the extension ("page.7.html"), as a clash of found links is numbered. A
// site run keeps one object from its first file to its last rewrite, so that
// a record's file and every link to it agree: a record keeps the first name
// it was given. Threads may ask at once.
class TTypeLocalNames {
public:
    explicit TTypeLocalNames(TFileList& List) : FList(List) {}
    TTypeLocalNames(const TTypeLocalNames&) = delete;
    TTypeLocalNames& operator=(const TTypeLocalNames&) = delete;

    // The distinct name of the record's file; empty when it has none.
    std::string LocalName(PFileData& Item);

private:
    TFileList& FList;
    std::mutex FLock;
    // The record each changed name was given to first.
    std::unordered_map<std::string, int> FGiven;
    // The changed name given to each record.
    std::unordered_map<int, std::string> FNames;
};

// `Name` with "." and `Number` put before the extension of its file name
// ("/s/page.html" and 7 give "/s/page.7.html"; "/s/page" gives "/s/page.7").
std::string NumberedLocalName(std::string_view Name, int Number);
