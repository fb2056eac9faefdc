#pragma once

#include <string>
#include <vector>

class TFileList;
class TTypeLocalNames;

// How the links of a stored site are matched with its downloaded files: the
// site's options and the names its files get.
struct TLinkTranslation {
    TFileList* FileList = nullptr;
    // An https link stands for the file of its http address.
    bool RewriteHTTPS = false;
    // Addresses are matched without their query.
    bool IgnoreQuery = false;
    // Files are named by their type (sites/LocalName.h).
    bool ChangeExtensions = false;
    // With ChangeExtensions, the names the run gives its files, so that a
    // file and every link to it agree; the names of GetLocalFileNameForType
    // when null.
    TTypeLocalNames* TypeNames = nullptr;
    // What LinkAnswers gave for the list, while the list does not change:
    // a link's record is then looked up in the list, but not its redirects
    // and its name.
    const std::vector<std::string>* Answers = nullptr;
    // Without Answers, while the list changes: the stored files found so
    // far, by position (empty for none yet), asked before the list. A
    // stored file stays what a link to its record answers.
    std::vector<std::string>* StoredAnswers = nullptr;
};

// Tells a link rewriter where the file of a link is stored (its translate-link
// event): every rewrite of a site's pages goes through this one function, so
// that parsing a copy again gives the same bytes.
//
// A "file:///" address is a local file already: LocalName is the address and
// it counts as downloaded. Any other address is looked up in the file list
// under its escaped form (sites/LinkAddress.h), without its query with
// IgnoreQuery, and as http with RewriteHTTPS: an address of a folder is
// looked up with a final "/", and one whose last part has no extension also
// with a final "/" when it is not listed without; when neither is listed, the
// record whose local file is LocalName (the name the rewriter gave the link)
// is taken. A record that redirects stands for the record its redirects end
// at.
//
// Downloaded tells whether a record with a stored file was found; LocalName
// is then that file (named by its type with ChangeExtensions), else empty.
//
// Held, when given, tells what the answer rests on as the list grows: the
// position of a record found under the link's own request key (the link
// finds that record as long as the list lasts, so its answer is the
// record's), LinkAnswersItself for a local file, or LinkMayMove when a
// record listed later could take the link (found otherwise, or not at all).
constexpr int LinkAnswersItself = -2;
constexpr int LinkMayMove = -1;
void TranslateSiteLink(const TLinkTranslation& Translation, const std::string& URL,
                       const std::string& PostData, std::string& LocalName, bool& Downloaded,
                       int* Held = nullptr);

// The local name each record of the list gives a link to it (empty for
// none), by position: what TranslateSiteLink answers for a link found to be
// that record's.
std::vector<std::string> LinkAnswers(const TLinkTranslation& Translation);
