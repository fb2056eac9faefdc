#include "engine/parse/RecordParse.h"

#include "engine/parse/ParsedSiteFiles.h"
#include "engine/pool/DownloadClient.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "sites/CopyPath.h"
#include "sites/FileList.h"
#include "sites/HeldRecord.h"
#include "sites/LocalName.h"

#include <algorithm>
#include <exception>

namespace {

// Links whose answers a worker keeps; a power of two.
constexpr std::size_t KnownLinks = 256;

// What the rewrite of the record's page reads besides its bytes and its
// links' answers: the rewrite's inputs (their key) and the record's own
// values.
std::uint64_t EntryKey(std::uint64_t InputsKey, PFileData& Item) {
    const std::uint64_t Key = PageLinksHash(Item.URL(), PageLinksHash("\n", InputsKey));
    const char NoParse = (Item.FileFlags() & TFileFlag::NoParse) != 0 ? '1' : '0';
    return PageLinksHash({&NoParse, 1}, Key);
}

} // namespace

std::vector<std::uint64_t> AnswerHashesOf(const std::vector<std::string>& Answers) {
    std::vector<std::uint64_t> Hashes;
    Hashes.reserve(Answers.size());
    for (const std::string& Answer : Answers)
        Hashes.push_back(AnswerHash(Answer));
    return Hashes;
}

TLinkTranslation TParseShared::Translation() const {
    TLinkTranslation Translation;
    Translation.FileList = &List;
    Translation.RewriteHTTPS = Inputs.RewriteHTTPS;
    Translation.IgnoreQuery = Inputs.IgnoreQuery;
    Translation.ChangeExtensions = Inputs.ChangeExtensions;
    Translation.TypeNames = &TypeNames;
    Translation.Answers = ListChanges ? nullptr : &Answers;
    return Translation;
}

void TRecordTask::ClearResults() {
    Lines.clear();
    Finish.reset();
    DeleteTemp.clear();
    Failed = false;
    Failure.clear();
    WaitsOnFailure = false;
    Kept = false;
    PageKept = false;
    NewEntry.reset();
}

TRecordParser::TRecordParser(const TParseShared& Shared)
    : FShared(Shared), FSettings(Shared.Settings), FInputs(Shared.Inputs),
      FInputsKey(FInputs.Key()), FCalls(FInputs.RemoteRoot, FInputs.LocalRoot),
      FKnownLinks(KnownLinks), FLooseCalls(FInputs.RemoteRoot, FInputs.LocalRoot) {
    MakeRewriter();
}

TRecordParser::~TRecordParser() = default;

void TRecordParser::MakeRewriter() {
    if (FInputs.UseFastStripParser) {
        auto Rewriter = std::make_unique<TFastStripParser>();
        // This rewriter only rewrites (web actions read their forms with the
        // run's own reader): a tag without attributes is nothing to it.
        Rewriter->Parser().KeepBareTags = false;
        FRewriter = std::move(Rewriter);
    } else
        FRewriter = std::make_unique<TTagStripParser>();
    FTranslation = FShared.Translation();
    if (FShared.ListChanges)
        FTranslation.StoredAnswers = &FStoredAnswers;
    FRewriter->SetOnTranslateLink([this](TAbstractStripParser*, const std::string& URL,
                                         const std::string& PostData, std::string& LocalName,
                                         bool& Downloaded) {
        int Held = LinkMayMove;
        if (!FRecording) {
            Translate(URL, PostData, LocalName, Downloaded, Held);
            return;
        }
        FLocalIn.assign(LocalName);
        Translate(URL, PostData, LocalName, Downloaded, Held);
        FCalls.Add(URL, PostData, FLocalIn, LocalName, Downloaded);
        if (!FShared.ListChanges || Held == LinkAnswersItself)
            return;
        if (Held == LinkMayMove)
            FLooseCalls.Add(URL, PostData, FLocalIn, LocalName, Downloaded);
        else
            KeepAnswer(Held, LocalName);
    });
    FRewriter->SetRemoteRoot(FInputs.RemoteRoot);
    FRewriter->SetLocalRoot(FInputs.LocalRoot);
    FRewriter->RewriteHTTPS = FInputs.RewriteHTTPS;
    FRewriter->SetProtectedPage(FInputs.ProtectedPage);
    FRewriter->DialProtectionLevel = FInputs.DialProtection;
}

void TRecordParser::Translate(const std::string& URL, const std::string& PostData,
                              std::string& LocalName, bool& Downloaded, int& Held) {
    const std::uint64_t Hash =
        PageLinksHash(LocalName, PageLinksHash(PostData, PageLinksHash(URL)));
    TKnownLink& Known = FKnownLinks[Hash & (KnownLinks - 1)];
    if (Known.Used && Known.URL == URL && Known.PostData == PostData &&
        Known.LocalIn == LocalName) {
        LocalName = Known.LocalOut;
        Downloaded = Known.Downloaded;
        Held = Known.Held;
        return;
    }
    Known.Used = false;
    Known.URL = URL;
    Known.PostData = PostData;
    Known.LocalIn = LocalName;
    TranslateSiteLink(FTranslation, URL, PostData, LocalName, Downloaded, &Held);
    Known.LocalOut = LocalName;
    Known.Downloaded = Downloaded;
    Known.Held = Held;
    // While the list changes, only a stored file is an answer that holds.
    Known.Used = Downloaded || !FShared.ListChanges;
}

void TRecordParser::Parse(TRecordTask& Task) {
    Task.ClearResults();
    const int Index = Task.Index;
    THeldRecord Item(FShared.List, Index);
    const std::string Local = LocalFileOf(*Item);
    // A record whose local name was refused has no file in the site.
    if (Local.empty() || !FShared.Folders.MayStoreRecordFile(*Item, FSettings.Folder)) {
        if (!Task.ParsedBefore && !Item->FileOnDisk())
            Task.Lines.push_back("Not Success: " + Item->URL());
        return;
    }
    const std::string Temp = Local + ".temp";
    // The ".temp" copy a page rewritten during the run was written from
    // tells by itself that it is there.
    const bool SameTemp = Task.Early && TFileIdentity::Of(Temp) == Task.Early->Temp;
    const bool HasTemp = SameTemp || IsFileThere(Temp);
    const bool OnDisk = Item->FileOnDisk();
    if (OnDisk) {
        // What a killed program left half-written of the record's file goes.
        FShared.Leftovers.Remove(Local);
        if (FInputs.ChangeExtensions) {
            const std::string Named = FShared.TypeNames.LocalName(*Item);
            if (!Named.empty() && Named != Local)
                FShared.Leftovers.Remove(Named);
        }
    }
    // The part files of a paused download stay as they are, under their
    // names, for its next run. When the list of them cannot be read, no
    // ".temp" copy of an unfinished file is deleted.
    const bool Segmented = FShared.Segmented && FShared.Segmented->count(Index) != 0;
    const bool KeepTemp = Segmented || (!FShared.Segmented && !OnDisk);
    Task.Kept = Segmented;
    if (Task.ParsedBefore && !HasTemp)
        return;
    if (OnDisk) {
        if (Segmented)
            return;
        // Without ".temp" copy, a stored copy is in place already: a file
        // an update or a continue did not fetch again, whose links are
        // brought up to date with what the run stored or lost, in place;
        // or a parse run again over a finished copy.
        // One look at a stored file tells both that it is there and what it
        // is.
        const std::optional<TFileIdentity> Identity =
            HasTemp ? std::nullopt : TFileIdentity::Of(Local);
        if (!HasTemp && (Identity || IsFileThere(Local))) {
            if (!RefreshesStoredCopy(*Item))
                return;
            Task.PageKept = KeptAsItIs(Task, *Item, Local, Identity);
            if (!Task.PageKept)
                Recording(Task, *Item, Local, [&] { return RefreshFile(Task, *Item, Local); });
            return;
        }
        if (!HasTemp && WrittenUnderTypeName(Task, *Item, Local))
            return;
        if (SameTemp && TakesEarlyRewrite(Task, *Item, Local))
            return;
        Recording(Task, *Item, Local, [&] { return FinishFile(Task, *Item, Local); });
        return;
    }
    Task.Lines.push_back("Not Success: " + Item->URL());
    if (HasTemp && !KeepTemp && !FSettings.DontDeleteTempFiles)
        Task.DeleteTemp = Temp;
}

std::optional<TEarlyPage> TRecordParser::RewriteAhead(int Index) {
    THeldRecord Item(FShared.List, Index);
    const std::string Local = LocalFileOf(*Item);
    if (Local.empty() || !Item->FileOnDisk() || Item->Status() != TDownloadState::Success)
        return std::nullopt;
    // A stored copy in place is left to the parse, which writes it only when
    // its text changes. A file the folder check refuses is left alone by the
    // rewrite, and so to the parse too.
    const std::string Temp = Local + ".temp";
    const std::optional<TFileIdentity> Fetched = TFileIdentity::Of(Temp);
    if (!Fetched || IsFileThere(Local) ||
        (FInputs.ChangeExtensions && FShared.TypeNames.LocalName(*Item) != Local))
        return std::nullopt;
    FCalls.Clear();
    FHeld.clear();
    FLooseCalls.Clear();
    FMixed = false;
    ++FPageSerial;
    FRewriter->OutputFile.clear();
    FRecording = true;
    TFileFinish Steps;
    try {
        FinishDownloadedFile(FShared.List, *FRewriter, Local, Item->URL(), Index,
                             TAbstractStripParser::ModeRewrite, FInputs.ChangeExtensions, false,
                             &FShared.TypeNames, &FShared.Folders, &Steps);
    } catch (const std::exception&) {
        FRecording = false;
        return std::nullopt;
    }
    FRecording = false;
    // Only a page, script or style sheet; any other file is moved into place
    // by the parse. A ".temp" copy changed meanwhile is seen by the parse,
    // which compares it with Fetched.
    if (Steps.Created.empty() || !Steps.MoveFrom.empty() || FRewriter->OutputFile != Local ||
        !Local.starts_with(FSettings.Folder))
        return std::nullopt;
    const std::optional<TFileIdentity> Written = TFileIdentity::Of(Local);
    if (!Written)
        return std::nullopt;
    TEarlyPage Page;
    Page.Temp = *Fetched;
    FillEntry(Page.Entry, *Item, Local, *Written);
    KeepHeld(Page);
    return Page;
}

// Each record once, in the order its links came: the answer of its first
// link, and whether another link to it answered otherwise.
void TRecordParser::KeepAnswer(int Position, std::string_view LocalName) {
    const std::uint64_t Answer = AnswerHash(LocalName);
    const auto At = static_cast<std::size_t>(Position);
    if (At >= FHeldSerial.size()) {
        FHeldSerial.resize(At + 1 + FHeldSerial.size() / 2, 0);
        FHeldAnswer.resize(FHeldSerial.size());
    }
    if (FHeldSerial[At] == FPageSerial) {
        // A file stored meanwhile: the page holds both answers, as no
        // rewrite at the end would.
        FMixed = FMixed || FHeldAnswer[At] != Answer;
        return;
    }
    FHeldSerial[At] = FPageSerial;
    FHeldAnswer[At] = Answer;
    FHeld.push_back(Position);
}

void TRecordParser::KeepHeld(TEarlyPage& Page) {
    Page.Mixed = FMixed;
    if (Page.Mixed)
        return;
    Page.Held = FHeld;
    for (const int Position : FHeld)
        Page.HeldDigest =
            AddAnswer(Page.HeldDigest, Position, FHeldAnswer[static_cast<std::size_t>(Position)]);
    Page.LooseCalls = FLooseCalls.Bytes();
    Page.LooseDigest = FLooseCalls.Digest();
}

std::uint64_t TRecordParser::AddAnswer(std::uint64_t Digest, int At, std::uint64_t Answer) {
    std::uint64_t Mixed =
        Digest ^ (Answer + 0x9e3779b97f4a7c15ull * (static_cast<std::uint64_t>(At) + 1));
    Mixed = (Mixed ^ (Mixed >> 30)) * 0xbf58476d1ce4e5b9ull;
    Mixed = (Mixed ^ (Mixed >> 27)) * 0x94d049bb133111ebull;
    return Mixed ^ (Mixed >> 31);
}

// Whether every link of the page rewritten ahead answers now as it did then:
// a record found under the link's own key answers what it answers for the
// whole list; only the other links are looked up again.
bool TRecordParser::SameAnswers(const TEarlyPage& Page) {
    if (Page.Mixed)
        return AnswersNow(Page.Entry.Calls) == Page.Entry.Digest;
    const std::vector<std::uint64_t>& Hashes = FShared.AnswerHashes;
    std::uint64_t Digest = 0;
    for (const int Position : Page.Held) {
        if (Position < 0 || static_cast<std::size_t>(Position) >= Hashes.size())
            return false;
        Digest = AddAnswer(Digest, Position, Hashes[static_cast<std::size_t>(Position)]);
    }
    if (Digest != Page.HeldDigest)
        return false;
    return Page.LooseCalls.empty() || AnswersNow(Page.LooseCalls) == Page.LooseDigest;
}

bool TRecordParser::TakesEarlyRewrite(TRecordTask& Task, PFileData& Item,
                                      const std::string& Local) {
    if (!Task.Early || FSettings.NoReParse ||
        (FInputs.ChangeExtensions && FShared.TypeNames.LocalName(Item) != Local))
        return false;
    const TPageLinksEntry& Entry = Task.Early->Entry;
    if (FSettings.Folder + Entry.File != Local || Entry.Key != EntryKey(FInputsKey, Item) ||
        TFileIdentity::Of(Local) != Entry.Identity || !SameAnswers(*Task.Early))
        return false;
    const std::string State(DownloadStateName(Item.Status()));
    Task.Lines.push_back(Local + " " + State);
    Task.Failure = Local + " (" + State + ")";
    Task.WaitsOnFailure = true;
    // The ".temp" copy goes here, on the worker: the page in place is final
    // whatever happens to the parse from now on, and one that stops before
    // this record takes the page as written.
    if (!DontDeleteTempFiles) {
        TFileFinish Delete;
        Delete.Temp = Local + ".temp";
        Delete.Complete();
    }
    Task.Finish.emplace().Created = Local;
    if (FShared.KeepsLinks)
        Task.NewEntry = std::move(Task.Early->Entry);
    return true;
}

bool TRecordParser::FinishFile(TRecordTask& Task, PFileData& Item, const std::string& Local) {
    const std::string State(DownloadStateName(Item.Status()));
    Task.Lines.push_back(Local + " " + State);
    // A failure of the steps after the rewrite is one of the file's too.
    Task.Failure = Local + " (" + State + ")";
    Task.WaitsOnFailure = true;
    try {
        FinishDownloadedFile(FShared.List, *FRewriter, Local, Item.URL(), Item.Index(),
                             TAbstractStripParser::ModeRewrite, FInputs.ChangeExtensions,
                             FSettings.NoReParse, &FShared.TypeNames, &FShared.Folders,
                             &Task.Finish.emplace());
    } catch (const std::exception& Error) {
        // The rewriter writes through a temporary name and a move is one
        // step, so the stored copy and the ".temp" copy are as they were.
        Task.Lines.push_back("Parsing error: " + std::string(Error.what()) + " on " + Task.Failure);
        Task.Failed = true;
        Task.Finish.reset();
        return false;
    }
    return true;
}

// Neither the file nor its ".temp" copy is there, but the file under its
// name by type is: a parse stopped by a kill wrote it there and deleted the
// ".temp" copy, and the file list that names it so was never saved (the
// completion saves it). That file is the parse's work, done with the answers
// of the same list; the record takes its name at the end as if this parse
// had written it.
bool TRecordParser::WrittenUnderTypeName(TRecordTask& Task, PFileData& Item,
                                         const std::string& Local) {
    if (!FInputs.ChangeExtensions)
        return false;
    const std::string Named = FShared.TypeNames.LocalName(Item);
    if (Named.empty() || Named == Local || !IsFileThere(Named))
        return false;
    Task.Lines.push_back(Named + " " + std::string(DownloadStateName(Item.Status())));
    return true;
}

// The stored copies of an update or a continue that its download did
// not replace (untouched, or answered without a new copy), but for a
// redirection's record, whose file is its target's.
bool TRecordParser::RefreshesStoredCopy(PFileData& Item) const {
    const TSiteAction Action = FShared.Job.Action;
    const bool Refreshing = Action == TSiteAction::Update || Action == TSiteAction::ContinueStrip ||
                            Action == TSiteAction::ContinueUpdate;
    const bool Untouched =
        (Item.FileOnDisk() && Item.Status() != TDownloadState::Success) || !Item.ContinueThisGo();
    return Refreshing && Untouched && Item.RedirectsTo() == -1 && Item.RedirectsTo2() == -1;
}

bool TRecordParser::RefreshFile(TRecordTask& Task, PFileData& Item, const std::string& Local) {
    Task.Failure = Local;
    try {
        RefreshStoredFile(FShared.List, *FRewriter, Local, Item.URL(), Item.Index(),
                          FInputs.ChangeExtensions, FSettings.NoReParse, &FShared.TypeNames,
                          &FShared.Folders, &Task.Finish.emplace());
    } catch (const std::exception& Error) {
        // The stored copy is as it was: the rewriter replaces a file in
        // one step.
        Task.Lines.push_back("Parsing error: " + std::string(Error.what()) + " on " + Local);
        Task.Failed = true;
        Task.Finish.reset();
        return false;
    }
    return true;
}

// Whether the stored copy is the one the last rewrite wrote and every
// link of it translates as it did then: a rewrite would give the same
// bytes, so the copy is not read at all.
bool TRecordParser::KeptAsItIs(const TRecordTask& Task, PFileData& Item, const std::string& Local,
                               const std::optional<TFileIdentity>& Identity) {
    if (!Task.OldEntry)
        return false;
    const TPageLinksEntry& Entry = *Task.OldEntry;
    if (FSettings.Folder + Entry.File != Local || Entry.Key != EntryKey(FInputsKey, Item) ||
        Identity != Entry.Identity)
        return false;
    // A copy whose name no longer fits its type moves.
    if (FInputs.ChangeExtensions && FShared.TypeNames.LocalName(Item) != Local)
        return false;
    return AnswersNow(Entry.Calls) == Entry.Digest;
}

std::optional<std::uint64_t> TRecordParser::AnswersNow(std::string_view Calls) {
    return FCalls.Replay(Calls, [this](const std::string& URL, const std::string& PostData,
                                       std::string& LocalName, bool& Downloaded) {
        int Held = LinkMayMove;
        Translate(URL, PostData, LocalName, Downloaded, Held);
    });
}

void TRecordParser::FillEntry(TPageLinksEntry& Entry, PFileData& Item, const std::string& Local,
                              const TFileIdentity& Identity) const {
    Entry.Index = Item.Index();
    Entry.File.assign(Local, FSettings.Folder.size());
    Entry.Key = EntryKey(FInputsKey, Item);
    Entry.Identity = Identity;
    Entry.Digest = FCalls.Digest();
    Entry.Calls = FCalls.Bytes();
}

// Runs Rewrite (true when it went through) and keeps what the page's
// rewrite depended on, when the rewriter wrote a page.
template <class TRewrite>
void TRecordParser::Recording(TRecordTask& Task, PFileData& Item, const std::string& Local,
                              TRewrite&& Rewrite) {
    if (!FShared.KeepsLinks) {
        Rewrite();
        return;
    }
    FCalls.Clear();
    FRewriter->OutputFile.clear();
    FRecording = true;
    const bool Done = Rewrite();
    FRecording = false;
    if (!Done || FRewriter->OutputFile != Local || !Local.starts_with(FSettings.Folder))
        return;
    const std::optional<TFileIdentity> Identity = TFileIdentity::Of(Local);
    if (!Identity)
        return;
    FillEntry(Task.NewEntry.emplace(), Item, Local, *Identity);
}
