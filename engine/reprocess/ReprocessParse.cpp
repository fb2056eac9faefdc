#include "engine/parse/ParsedSiteFiles.h"
#include "engine/reprocess/Reprocess.h"
#include "engine/reprocess/ReprocessNames.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/DiskFileList.h"
#include "sites/DownloadedFile.h"
#include "sites/HeldRecord.h"
#include "sites/LocalName.h"
#include "sites/Site.h"
#include "sites/SiteWork.h"

#include <filesystem>
#include <optional>

namespace {

std::string FileNameOf(const std::string& Path) {
    return Path.substr(Path.rfind('/') + 1);
}

} // namespace

void TReProcess::BeginPass(int Mode) {
    FMode = Mode;
    const bool Rewrite = Mode == TAbstractStripParser::ModeRewrite;
    SetOperation(Rewrite ? ReParsing : FindingNewFiles);
    if (!Rewrite) {
        NewFiles = 0;
        PrimaryLimit = Site->PrimaryDepth() < 0 ? 2147483647 : Site->PrimaryDepth();
        ServerLimit = Site->ServerDepth() < 0 ? 0 : Site->ServerDepth();
        OtherLimit = Site->OtherDepth() < 0 ? 2147483647 : Site->OtherDepth();
        FAddedBefore = FFileList->Count();
    }
    // Every file that the pass reads counts, so the position ends at the
    // total.
    Total = 0;
    Minimum = 0;
    for (int Index = 0; Index < FFileList->Count(); ++Index) {
        THeldRecord Item(*FFileList, Index);
        const std::string Local = LocalFileOf(*Item);
        if (!Local.empty() && StoredDocumentKind(Local))
            ++Total;
    }

    if (Rewrite)
        InstallProtectedPage();
    if (FSettings.UseFastStripParser)
        FParser = std::make_unique<TFastStripParser>();
    else
        FParser = std::make_unique<TTagStripParser>();
    // The parse thread's own translation and roots: a page rewritten here
    // reads exactly as one the parse thread wrote.
    FTranslation.FileList = FFileList.get();
    FTranslation.RewriteHTTPS = FSettings.RewriteHTTPS;
    FTranslation.IgnoreQuery = FSettings.IgnoreQuery;
    FTranslation.ChangeExtensions = FSettings.ChangeExtensions;
    FTranslation.TypeNames = FTypeNames.get();
    FParser->SetOnTranslateLink([this](TAbstractStripParser*, const std::string& URL,
                                       const std::string& PostData, std::string& LocalName,
                                       bool& Downloaded) {
        TranslateSiteLink(FTranslation, URL, PostData, LocalName, Downloaded);
    });
    FParser->SetOnFoundLink([this](TAbstractStripParser*, const std::string& URL,
                                   const std::string&, const std::string& LocalName, int Level,
                                   bool Navigational, std::uint8_t Flags,
                                   const std::string& ActionName) {
        FoundLink(URL, LocalName, Level, Navigational, Flags, ActionName);
    });
    FParser->SetRemoteRoot(FSettings.RewriterRemoteRoot());
    FParser->SetLocalRoot(FFolder);
    FParser->RewriteHTTPS = FSettings.RewriteHTTPS;
    FParser->SetProtectedPage(FSettings.DataFolder() + "protected.html");

    FStripLog = TRunLog(FWork->Data(), "Strip.log", false);
    FStripLog.Remove();
    Log("Reparse");

    Position = 0;
    FRecordAt = 0;
    FPhase = TPhase::Parse;
    if (OnProgress)
        OnProgress(*this);
}

// The page that protected links lead to: a copy whose first parse never ran
// lacks it. Without it protected links lead nowhere, as in any copy that lost
// the page.
void TReProcess::InstallProtectedPage() {
    ::InstallProtectedPage(FSettings);
}

bool TReProcess::ParseNextRecord() {
    if (FRecordAt >= FFileList->Count())
        return false;
    const int Index = FRecordAt++;
    bool Counted = false;
    {
        THeldRecord Item(*FFileList, Index);
        const std::string Local = LocalFileOf(*Item);
        // A record whose name was refused, or that names no file the site
        // may hold, is passed over.
        if (Local.empty() || !IsSiteFile(Local, true))
            return true;
        if (StoredDocumentKind(Local)) {
            ProcessDocument(Index, Local, (Item->FileFlags() & TFileFlag::HasTemp) != 0);
            Counted = true;
        } else if ((Item->FileFlags() & TFileFlag::HasTemp) != 0 && IsUsableTemp(Local)) {
            // A finished download of another type goes into place.
            try {
                FinishDownloadedFile(*FFileList, *FParser, Local, Item->URL(), Index,
                                     TAbstractStripParser::ModeRewrite, FSettings.ChangeExtensions,
                                     false, FTypeNames.get());
                if (FSettings.ChangeExtensions)
                    FRenamed.push_back(Index);
            } catch (const std::exception&) {
                // The file stays where it is.
            }
        }
    }
    if (!Counted)
        return true;
    ++Position;
    if (OnProgress)
        OnProgress(*this);
    return !Aborted;
}

// A page, script or style sheet: read from its ".temp" copy when that is a
// finished download, else from the stored file itself. A record that was not
// recovered counts only when its stored file is there: a ".temp" copy beside
// nothing may be a download that failed half-way.
void TReProcess::ProcessDocument(int Index, const std::string& Local, bool Recovered) {
    const bool Stored = IsSiteFile(Local);
    std::string Input;
    if ((Recovered || Stored) && IsUsableTemp(Local))
        Input = Local + ".temp";
    else if (Stored)
        Input = Local;
    else
        return;
    Log("File: " + Local);
    try {
        if (FMode == TAbstractStripParser::ModeRewrite) {
            if (RewriteDocument(Index, Local, Input))
                ++Rewritten;
        } else {
            FindLinks(Index, Local, Input);
        }
    } catch (const std::exception& Error) {
        ParseFailed(Local, Error.what());
    }
    if (FileNameOf(Local) == "index.html")
        RewriteOlderIndex(Local, Index);
}

bool TReProcess::RewriteDocument(int Index, const std::string& Local, const std::string& Input) {
    if (Input != Local) {
        FinishDownloadedFile(*FFileList, *FParser, Local, RecordURL(Index), Index,
                             TAbstractStripParser::ModeRewrite, FSettings.ChangeExtensions, false,
                             FTypeNames.get());
    } else {
        // The stored file is read whole before its new text replaces it in
        // one step, so it is its own input and no copy is needed.
        THeldRecord Item(*FFileList, Index);
        if ((Item->FileFlags() & TFileFlag::NoParse) != 0)
            return false;
        const std::string Name = FSettings.ChangeExtensions ? FTypeNames->LocalName(*Item) : Local;
        const std::optional<TDocumentKind> Kind = StoredDocumentKind(Name);
        if (!Kind || !IsSiteFile(Name, true))
            return false;
        FParser->Parse(TAbstractStripParser::ModeRewrite, Local, Name, Item->URL(), Index, *Kind);
    }
    if (FSettings.ChangeExtensions)
        FRenamed.push_back(Index);
    return true;
}

// An "index.htm" beside an "index.html" is an older copy of the same page:
// it is rewritten too, with its own path standing as its address.
void TReProcess::RewriteOlderIndex(const std::string& Local, int Index) {
    const std::string Older = Local.substr(0, Local.size() - 1);
    if (!IsSiteFile(Older))
        return;
    try {
        FParser->Parse(TAbstractStripParser::ModeRewrite, Older, Older, Older, Index,
                       TAbstractStripParser::KindPage);
    } catch (const std::exception& Error) {
        ParseFailed(Older, Error.what());
    }
}

void TReProcess::ParseFailed(const std::string& Local, const std::string& Message) {
    ++FParseErrors;
    Log("Parse error: " + Local + " " + Message);
    if (OnMessage) {
        FMessageRaised = true;
        OnMessage("Error parsing file: " + Local + " " + Message);
    }
}

std::string TReProcess::RecordURL(int Index) {
    THeldRecord Item(*FFileList, Index);
    return Item->URL();
}

void TReProcess::EndPass() {
    FParser.reset();
    if (FMode == TAbstractStripParser::ModeRewrite) {
        RenameParsedRecords();
    } else if (FFileList->Count() > FAddedBefore) {
        // What was found is kept at once, whatever happens to the rest of
        // the run.
        SaveFileList();
    }
}

// The records whose files were written under the names their types give
// take those names, once every link of the pass was translated with the old.
void TReProcess::RenameParsedRecords() {
    for (const int Index : FRenamed) {
        THeldRecord Item(*FFileList, Index);
        const std::string Name = FTypeNames->LocalName(*Item);
        if (Name.empty() || Name == Item->Destination())
            continue;
        Item->SetDestination(Name);
        FFileList->IndexRecord(*Item);
    }
    FRenamed.clear();
}
