#pragma once

#include "engine/parse/LinkTranslation.h"
#include "engine/parse/PageLinks.h"
#include "engine/parse/RewriteInputs.h"
#include "engine/parse/SiteData.h"
#include "sites/DownloadedFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PFileData;
class TAbstractStripParser;
class TFileList;
class TFolderCheck;
class TLeftoverParts;
class TTypeLocalNames;

// What the workers of one site parse share. The settings and the list of
// part files are only read; the file list, the names by type and the folder
// check guard themselves.
struct TParseShared {
    const TSiteData& Job;
    const TSiteParseSettings& Settings;
    // What the rewrites read: the rewriters and the translation of links are
    // set from it alone.
    const TRewriteInputs& Inputs;
    TFileList& List;
    TTypeLocalNames& TypeNames;
    TFolderCheck& Folders;
    TLeftoverParts& Leftovers;
    const std::optional<std::set<int>>& Segmented;
    // What each page's rewrite depended on is kept.
    bool KeepsLinks = false;
    // What a link to each record translates to, by the record's position
    // (LinkAnswers): the list does not change while the records are parsed.
    const std::vector<std::string>& Answers;
    // The list changes while the records are rewritten (a run still
    // fetching): every link is looked up in it afresh, without Answers.
    bool ListChanges = false;
    // AnswerHash of each of Answers, by position.
    const std::vector<std::uint64_t>& AnswerHashes;

    // How the links of the site's pages are translated.
    TLinkTranslation Translation() const;
};

// A hash of a link's answer (its local name) for comparing answers within a
// process: quicker than PageLinksHash, and never stored.
inline std::uint64_t AnswerHash(std::string_view LocalName) {
    return std::hash<std::string_view>{}(LocalName);
}

// The hashes of the answers, by position.
std::vector<std::uint64_t> AnswerHashesOf(const std::vector<std::string>& Answers);

// What a page rewritten while its run went on left for the parse to check.
struct TEarlyPage {
    // As a rewrite keeps it: the page's file as written and what each of its
    // links answered then.
    TPageLinksEntry Entry;
    // The ".temp" copy the page was rewritten from.
    TFileIdentity Temp;
    // What the page's answers rest on, so that the parse need not ask each
    // link again: the records its links were found as under their own keys,
    // with a digest of what they answered, and the calls of the other links
    // (as TPageLinkCalls keeps them), with a digest of theirs. Mixed when
    // links to one record answered differently: every call is asked again.
    std::vector<std::int32_t> Held;
    std::uint64_t HeldDigest = 0;
    std::string LooseCalls;
    std::uint64_t LooseDigest = 0;
    bool Mixed = false;
    // Where the entry's calls, Held and LooseCalls wait outside the heap
    // until the parse (they are then not here): their start in the
    // rewrite's scratch file, and their sizes.
    std::optional<std::uint64_t> CallsAt;
    std::size_t CallsSize = 0;
    std::size_t HeldCount = 0;
    std::size_t LooseSize = 0;
};

// One record's turn in a site parse: what the worker is given, and what it
// leaves for the parse to do in the order of the list (its log lines, the
// steps that make its file final, its entry of the pages' links), so that a
// turn whose result is dropped can be taken again from the same files.
struct TRecordTask {
    int Index = 0;
    // Below the position an earlier parse stopped at.
    bool ParsedBefore = false;
    // The record's entry as the last parse kept it.
    std::optional<TPageLinksEntry> OldEntry;
    // The record's page as it was rewritten while the run went on.
    std::optional<TEarlyPage> Early;

    // The results, filled afresh by each turn.
    std::vector<std::string> Lines;
    // The steps after the rewrite.
    std::optional<TFileFinish> Finish;
    // The ".temp" copy of a file that was not fetched, to be deleted.
    std::string DeleteTemp;
    // The file could not be parsed: Failure names it for the log ("<file>"
    // or "<file> (<state>)").
    bool Failed = false;
    std::string Failure;
    // A failure makes the record wait to be fetched again.
    bool WaitsOnFailure = false;
    // The record's files stay under their names.
    bool Kept = false;
    // The stored page was left as it was without being read.
    bool PageKept = false;
    // What the page's rewrite depended on, when it wrote the page.
    std::optional<TPageLinksEntry> NewEntry;

    void ClearResults();
};

// Parses records of one site, one at a time, with a rewriter of its own;
// each worker of a parse has one.
class TRecordParser {
public:
    explicit TRecordParser(const TParseShared& Shared);
    ~TRecordParser();
    TRecordParser(const TRecordParser&) = delete;
    TRecordParser& operator=(const TRecordParser&) = delete;

    void Parse(TRecordTask& Task);
    // Rewrites the fetched page of the record at Index into its place while
    // the run goes on, keeping its ".temp" copy; nothing when the record
    // holds no such page, a stored copy is in the page's place, or the
    // rewrite fails (the parse then does it).
    std::optional<TEarlyPage> RewriteAhead(int Index);

private:
    void MakeRewriter();
    // Held as TranslateSiteLink gives it.
    void Translate(const std::string& URL, const std::string& PostData, std::string& LocalName,
                   bool& Downloaded, int& Held);
    bool FinishFile(TRecordTask& Task, PFileData& Item, const std::string& Local);
    bool RefreshesStoredCopy(PFileData& Item) const;
    bool WrittenUnderTypeName(TRecordTask& Task, PFileData& Item, const std::string& Local);
    bool RefreshFile(TRecordTask& Task, PFileData& Item, const std::string& Local);
    // Identity is the stored file's as it was looked at.
    bool KeptAsItIs(const TRecordTask& Task, PFileData& Item, const std::string& Local,
                    const std::optional<TFileIdentity>& Identity);
    // Whether the page rewritten during the run is the one a rewrite now
    // would write: then the record is finished as FinishFile would, without
    // reading the page again (and the early entry moves to the task). Asked
    // only while the page's ".temp" copy is the one it was written from.
    bool TakesEarlyRewrite(TRecordTask& Task, PFileData& Item, const std::string& Local);
    void KeepAnswer(int Position, std::string_view LocalName);
    // Keeps what the page just rewritten ahead rests on in Page.
    void KeepHeld(TEarlyPage& Page);
    static std::uint64_t AddAnswer(std::uint64_t Digest, int At, std::uint64_t Answer);
    bool SameAnswers(const TEarlyPage& Page);
    // The digest of what the entry's links answer now.
    std::optional<std::uint64_t> AnswersNow(std::string_view Calls);
    void FillEntry(TPageLinksEntry& Entry, PFileData& Item, const std::string& Local,
                   const TFileIdentity& Identity) const;
    template <class TRewrite>
    void Recording(TRecordTask& Task, PFileData& Item, const std::string& Local,
                   TRewrite&& Rewrite);

    const TParseShared& FShared;
    const TSiteParseSettings& FSettings;
    const TRewriteInputs& FInputs;
    // FInputs.Key(): the same for every record of the parse.
    const std::uint64_t FInputsKey;
    TLinkTranslation FTranslation;
    std::unique_ptr<TAbstractStripParser> FRewriter;
    TPageLinkCalls FCalls;
    std::string FLocalIn;
    bool FRecording = false;

    // The answers to links asked lately: the file list and the names by
    // type do not change while the records are parsed, so a link that many
    // pages share is looked up in the list once.
    struct TKnownLink {
        bool Used = false;
        std::string URL;
        std::string PostData;
        std::string LocalIn;
        std::string LocalOut;
        bool Downloaded = false;
        int Held = LinkMayMove;
    };
    std::vector<TKnownLink> FKnownLinks;
    // While the list changes: the stored files links were found to lead to.
    std::vector<std::string> FStoredAnswers;
    // While the list changes, the page being rewritten: the records its
    // links were found as under their own keys, in the order they came, and
    // the calls of the links a record listed later could take. Each record's
    // answer is kept by position, for the page whose serial is beside it.
    std::vector<int> FHeld;
    TPageLinkCalls FLooseCalls;
    std::vector<std::uint64_t> FHeldAnswer;
    std::vector<std::uint64_t> FHeldSerial;
    std::uint64_t FPageSerial = 0;
    bool FMixed = false;
};
