/*
 * Matches a link of a stored page with a record of the file list and answers with the local name
 * of its file. TranslateSiteLink gets the position from FindRecord, then takes the name from the
 * ready table Answers, from the growing StoredAnswers, or from AnswerFor, which follows redirects.
 * How the position was found decides what Held reports.
 */
#include "engine/parse/LinkTranslation.h"

#include "foundation/TextScan.h"
#include "sites/FileList.h"
#include "sites/LinkAddress.h"
#include "sites/LocalName.h"

#include <memory>
#include <optional>

namespace {

// The key an address is listed under, as the link intake keys it.
std::string ListKey(std::string_view Address, bool IgnoreQuery) {
    std::string Key = EscapeURL(Address);
    // Without a '?' find gives npos, which min turns into the length, so that erase removes
    // nothing instead of throwing.
    if (IgnoreQuery)
        Key.erase(std::min(Key.find('?'), Key.size()));
    return Key;
}

// The position of the link's record; -1 when none. ByOwnKey tells whether it
// was found under the link's own request key.
int FindRecord(const TLinkTranslation& Translation, const std::string& URL,
               const std::string& PostData, const std::string& LocalName, bool& ByOwnKey) {
    ByOwnKey = false;
    TFileList& List = *Translation.FileList;
    std::string Address = URL;
    if (Translation.RewriteHTTPS && AsciiStartsText(Address, "https://"))
        Address = "http://" + Address.substr(8);
    std::optional<std::string> SecondTry;
    switch (GetURLFolderKind(Address)) {
    case 1:
        if (Address.empty() || Address.back() != '/')
            Address += '/';
        break;
    case 2:
        SecondTry = ListKey(Address + "/", Translation.IgnoreQuery);
        break;
    default:
        break;
    }
    if (const int Found = List.IndexOfRequest(ListKey(Address, Translation.IgnoreQuery), PostData);
        Found != -1) {
        ByOwnKey = true;
        return Found;
    }
    // The local name is asked before the second address. ByOwnKey stays false for both, since a
    // record listed later under the link's own key would be found ahead of them.
    if (!LocalName.empty()) {
        if (const int Found = List.IndexOfDestination(LocalName); Found != -1)
            return Found;
    }
    if (SecondTry)
        return List.IndexOfRequest(*SecondTry, PostData);
    return -1;
}

// The local name of the record at Position, after its redirects; empty when
// it leads to no stored file.
std::string AnswerFor(const TLinkTranslation& Translation, int Position) {
    if (Position == -1)
        return {};
    TFileList& List = *Translation.FileList;
    std::unique_ptr<PFileData> Item = List.ResolveRedirect(List.GetItem(Position));
    std::string LocalName;
    // No item after the redirects leaves the name empty. Otherwise the item goes back to the list
    // once its name is read.
    if (Item) {
        if (!Translation.ChangeExtensions)
            LocalName = LocalFileOf(*Item);
        else if (Translation.TypeNames != nullptr)
            LocalName = Translation.TypeNames->LocalName(*Item);
        else
            LocalName = GetLocalFileNameForType(Item.get());
        List.ReleaseItem(Item);
    }
    return LocalName;
}

// Only names that were found are remembered. An empty answer is worked out again on the next call,
// because the record may have a stored file by then.
std::string StoredAnswer(const TLinkTranslation& Translation, int Position) {
    std::vector<std::string>& Known = *Translation.StoredAnswers;
    const auto At = static_cast<std::size_t>(Position);
    if (At < Known.size() && !Known[At].empty())
        return Known[At];
    std::string LocalName = AnswerFor(Translation, Position);
    if (!LocalName.empty()) {
        // Grows by half as much again, so that rising positions do not resize each time: 10 slots
        // and position 10 give 10 + 1 + 5 = 16.
        if (At >= Known.size())
            Known.resize(At + 1 + Known.size() / 2);
        Known[At] = LocalName;
    }
    return LocalName;
}

} // namespace

void TranslateSiteLink(const TLinkTranslation& Translation, const std::string& URL,
                       const std::string& PostData, std::string& LocalName, bool& Downloaded,
                       int* Held) {
    if (AsciiStartsText(URL, "file:///")) {
        LocalName = URL;
        Downloaded = true;
        if (Held != nullptr)
            *Held = LinkAnswersItself;
        return;
    }
    bool ByOwnKey = false;
    // LocalName is still the rewriter's name here and serves as a search key; it is overwritten
    // with the answer below.
    const int Position = FindRecord(Translation, URL, PostData, LocalName, ByOwnKey);
    if (Held != nullptr)
        *Held = ByOwnKey ? Position : LinkMayMove;
    // Position -1 must not index the table, and the table must cover each position the list can
    // return.
    if (Translation.Answers != nullptr)
        LocalName = Position == -1 ? std::string() : (*Translation.Answers)[Position];
    else if (Translation.StoredAnswers != nullptr && Position != -1)
        LocalName = StoredAnswer(Translation, Position);
    else
        LocalName = AnswerFor(Translation, Position);
    // A record whose local name was refused has no file to link to.
    Downloaded = !LocalName.empty();
}

std::vector<std::string> LinkAnswers(const TLinkTranslation& Translation) {
    const int Count = Translation.FileList->Count();
    std::vector<std::string> Answers(static_cast<std::size_t>(Count));
    for (int Position = 0; Position < Count; ++Position)
        Answers[static_cast<std::size_t>(Position)] = AnswerFor(Translation, Position);
    return Answers;
}
