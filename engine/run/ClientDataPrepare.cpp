#include "engine/run/ClientData.h"

#include "engine/DLEngine.h"
#include "engine/pool/DownloadClient.h"
#include "foundation/DateUtil.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalNames.h"
#include "foundation/Logging.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"
#include "platform/ReadFile.h"
#include "sites/CopyPath.h"
#include "sites/ReportTables.h"
#include "sites/Site.h"
#include "sites/WebAction.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::string WithScheme(std::string URL) {
    if (URL.find("://") == std::string::npos)
        URL = "http://" + URL;
    return URL;
}

std::string TwoDigits(int N) {
    char Text[12];
    std::snprintf(Text, sizeof Text, "%02d", N);
    return Text;
}

bool IsHTMLType(const std::string& Type) {
    return Type == "text/html";
}

} // namespace

void TClientData::InitialiseDownload() {
    // Every data file of the run goes there: a link would carry them, and
    // the renames of the old ones, to wherever it leads.
    if (!FWork.Data().Usable()) {
        const std::string Text = FWork.Data().RefusalText();
        GetLog().Add(Text);
        throw EDLEngineError(Text);
    }
    Log("InitialiseDownload");
    FirstPending = true;
    std::error_code Error;
    std::filesystem::create_directories(FSite.Folder(), Error);
    FClient.OnUnPauseFile = [this](TDownloader&, int FileNumber, std::int64_t& FileSize,
                                   TURLData& Request) {
        UnPauseFile(FileNumber, FileSize, Request);
    };
    WriteLogHeader();
    // The report lists the runs of the site.
    if (!FParseOnly)
        AddRunToList(FWork.Data(), Now(), FAction);
    FPreparing = true;
    InitialiseData();
    InitialiseFileList();
    HoldHiddenRequests();
    NoteStartAtPreparation();
    FPreparing = false;
    if (FParseOnly) {
        FStart = FFileList.Count();
        return;
    }
    RebuildCandidates();
    // A site that logs in does so before its first start address.
    if (FSite.Login())
        StartLogin();
}

void TClientData::WriteLogHeader() {
    const bool Continuing =
        FAction == TSiteAction::ContinueStrip || FAction == TSiteAction::ContinueUpdate;
    if (!Continuing)
        FStripLog.Remove();
    if (FSite.PausedState() != 2)
        FRecoverLog.Remove();

    const TDateTime Start = Now();
    Log(std::string(43, '*') + ShortDateStr(Start) + " " + RunLogTime());
    Log("Version: " + ProgramVersion);
    Log("Name=" + FSite.Name());
    Log("URL=" + FSite.StartURL());
    Log("Folder=" + FSite.Folder());
    Log("");
    const auto ActionIndex = static_cast<std::size_t>(FAction);
    Log("Action=" + std::string(ActionIndex < SiteActionLogNames.size()
                                    ? SiteActionLogNames[ActionIndex]
                                    : std::string_view()));
    Log("FileTypes=");
    for (TFileTypeGroup Group : {TFileTypeGroup::Text, TFileTypeGroup::Graphics,
                                 TFileTypeGroup::Multimedia, TFileTypeGroup::Others})
        if (FSite.FileTypes().Has(Group))
            Log(std::string(FileTypeGroupName(Group)) + ", ");
    Log("");
    Log("MaxFileSize=" + std::to_string(FSite.MaxFileSize()));
    if (FSite.PrimaryOnlySubs())
        Log("PrimaryOnlySubs=True");
    Log("PrimaryDepth=" + std::to_string(FSite.PrimaryDepth()));
    Log("SertverDepth=" + std::to_string(FSite.ServerDepth()));
    Log("OtherDepth=" + std::to_string(FSite.OtherDepth()));
    Log("RootFile=" + FSite.RootFile());
    if (FSite.FilterList().Count() > 0)
        Log("Using filters");
}

void TClientData::InitialiseData() {
    Log("InitialiseData");
    FSite.SetRemoteRoot(std::string());
    FirstIsBareName = false;
    PreviousPausedState = FSite.PausedState();
    FSite.SetPausedState(0);
    AfterDownloadDone = false;
    FetchedCount = 0;
    FSite.SetParseErrorStatus(0);
    MaxPrimary = FSite.PrimaryDepth() < 0 ? INT_MAX : FSite.PrimaryDepth();
    MaxServer = FSite.ServerDepth() < 0 ? 0 : FSite.ServerDepth();
    MaxOther = FSite.OtherDepth() < 0 ? INT_MAX : FSite.OtherDepth();
    SetFinderRoots();
    if (FAction == TSiteAction::Strip || FAction == TSiteAction::Update)
        FSite.SetNextToParse(0);
    // A site that keeps no cookies starts without those of an earlier run:
    // they are neither read nor sent.
    if (FSite.StoreCookies() && !FSite.CookieList().FileName().empty()) {
        // A damaged cookie file costs its cookies, not the run.
        try {
            FSite.CookieList().LoadFromFile(FSite.CookieList().FileName());
        } catch (const std::exception& Error) {
            Log(std::string("Error reading cookies: ") + Error.what());
        }
    }
    ListState = TListState::Fetching;
}

void TClientData::InitialiseFileList() {
    Log("InitialseFileList");
    switch (FAction) {
    case TSiteAction::Strip:
        PrepareStrip();
        break;
    case TSiteAction::Update:
        PrepareUpdate();
        break;
    case TSiteAction::ContinueStrip:
    case TSiteAction::ContinueUpdate:
        PrepareContinue();
        break;
    default:
        Log("**************Unknown SiteAction: FormCreate***********");
        break;
    }
    FWork.Data().Remove("Segments.dat");
    // The list the run starts from is on disk before anything is fetched.
    SaveLists();
    Log("Initialise message: " + InitialiseMessage);
}

void TClientData::PrepareStrip() {
    Log("Strip");
    FFileList.Clear();
    AddStartAddresses();
    AddFavIcons();
    FSite.SetOldLastFile(-1);
    FSite.SetFiles(1);
    FSite.SetNewFiles(1);
    FSite.SetChangedFiles(0);
    FSite.SetPages(0);
    FSite.SetNewPages(0);
    FSite.SetChangedPages(0);
    InitialiseMessage = "Downloading";
}

void TClientData::LoadFileList() {
    // A list cut short would make the run fetch or forget part of the copy
    // and, at its end, replace the last good list with the short one: the
    // run does not start, and the damaged file stays as it is.
    const std::string Name = DataFolder() + "FileList.dat";
    if (!TDiskFileList::ReadsToEnd(Name)) {
        Log("Damaged file list: " + Name);
        throw EFileListError("The file list " + Name +
                             " is damaged (it ends inside a record) and was left as it is. "
                             "Use Repair on the site to rebuild its list.");
    }
    FFileList.LoadFromFile(DataFolder() + "FileList.cfg", {});
}

void TClientData::TakeRootFromFileList() {
    if (FFileList.Count() == 0)
        return;
    std::unique_ptr<PFileData> First = FFileList.GetItem(0);
    const std::string URL = First->URL();
    const int Target = First->RedirectsTo();
    FFileList.ReleaseItem(First);
    TakeRootFrom(URL);
    if (Target > 0 && Target < FFileList.Count()) {
        std::unique_ptr<PFileData> Moved = FFileList.GetItem(Target);
        const std::string TargetURL = Moved->URL();
        FFileList.ReleaseItem(Moved);
        MoveRootTo(TargetURL);
    }
}

void TClientData::PrepareUpdate() {
    Log("Update");
    LoadFileList();
    TakeRootFromFileList();
    int Files = 0, Pages = 0;
    // The web actions the start addresses name are set after this pass, so
    // that clearing the names of the last run does not wipe them.
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        const bool Stored = IsFileThere(Item->Destination());
        const bool Page = IsHTMLType(Item->FileType());
        if (Stored)
            ++(Page ? Pages : Files);
        Item->SetNewFile(false);
        // An update counts the runs without an answer afresh.
        Item->SetUnanswered(0);
        // A quick update takes a stored file that is no page as it is; a
        // file that never arrived (and so has no type) is fetched.
        if (FSite.QuickUpdate() && Stored && !Page &&
            Item->Status() != TDownloadState::NewWaiting) {
            SettleStoredRecord(*Item);
            ++FetchedCount;
        } else {
            Item->SetStatus(Stored ? TDownloadState::OldWaiting : TDownloadState::NewWaiting);
            Item->SetRetries(0);
        }
        Item->SetDLActionName(std::string());
        FFileList.ReleaseItem(Item);
    }
    FSite.SetFiles(Files);
    FSite.SetPages(Pages);
    AddStartAddresses();
    AddFavIcons();
    FSite.SetOldLastFile(FFileList.Count() - 1);
    FSite.SetNewFiles(0);
    FSite.SetChangedFiles(0);
    FSite.SetNewPages(0);
    FSite.SetChangedPages(0);
    if (FFileList.Count() == 0)
        Log("***FileList has no entries");
    InitialiseMessage = "Updating";
}

void TClientData::PrepareContinue() {
    Log("Continue");
    Log("Reading file list");
    LoadFileList();
    TakeRootFromFileList();
    TakeStartRecordFromList();
    Log("Marking files");
    // The counts of what the run fetched are those of its list: the stored
    // ones may be of an earlier run, or of none when the run was killed.
    FSite.SetNewFiles(0);
    FSite.SetChangedFiles(0);
    FSite.SetNewPages(0);
    FSite.SetChangedPages(0);
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        if (Item->Status() == TDownloadState::Success && Item->NewFile())
            CountFetched(Index, Item->FileType());
        switch (Item->Status()) {
        case TDownloadState::Downloading:
        case TDownloadState::Aborted:
        case TDownloadState::StreamError:
            Item->SetStatus(TDownloadState::NewWaiting);
            Item->SetRetries(0);
            Log("Was Aborted: " + Item->URL());
            break;
        case TDownloadState::Downloadingupdate:
            Item->SetStatus(TDownloadState::OldWaiting);
            Item->SetRetries(0);
            Log("Was Aborted: " + Item->URL());
            break;
        default:
            // A page saved before it was read for links is read from its
            // fetched copy.
            if (SettleStoredRecord(*Item) && Item->Status() == TDownloadState::Success &&
                !FParseOnly && IsFileThere(Item->Destination() + ".temp"))
                QueueForReading(Index);
            if (Item->Retries() == -1)
                ++FetchedCount;
            break;
        }
        if (Index % 1000 == 0)
            Log(std::to_string(Index));
        FFileList.ReleaseItem(Item);
    }
    if (Count == 0) {
        Log("***FileList has no entries");
        NoteListsNotRead();
    }
    Log("Reading fle segments");
    try {
        FClient.ReadSegments(DataFolder() + "Segments.dat");
    } catch (const std::exception&) {
        Log("Error reading segments file");
    }
    InitialiseMessage =
        FAction == TSiteAction::ContinueStrip ? "Continuing to download" : "Continuing to update";
    Log("Finished updating file information");
}

bool TClientData::SettleStoredRecord(PFileData& Item) {
    if (IsWaitingState(Item.Status()) || Item.Retries() == -1)
        return false;
    // Neither offered nor passed, it would keep the run from ending.
    Item.SetRetries(-1);
    return true;
}

void TClientData::NoteListsNotRead() {
    const std::string Name = DataFolder() + "FileList.dat";
    std::error_code Error;
    if (!std::filesystem::exists(Name, Error))
        ListsNotRead = "nothing to continue from: there is no " + Name;
    else if (std::filesystem::file_size(Name, Error) == 0 || Error)
        ListsNotRead = "nothing to continue from: " + Name + " is empty";
    else
        ListsNotRead = "nothing to continue from: " + Name + " holds no file that could be read";
    Log(ListsNotRead);
    EndStatus = TEndStatus::NotStarted;
    NotStartedText = ListsNotRead;
}

void TClientData::AddStartAddresses() {
    if (FSite.SiteType() == TSiteType::MultiPages && !FSite.MultiPagesFile().empty()) {
        std::optional<std::string> Text;
        try {
            Text = platform::ReadFileBytes(FSite.MultiPagesFile());
        } catch (const std::exception&) {
        }
        if (!Text) {
            Log("Error reading URL list file: " + FSite.MultiPagesFile());
            return;
        }
        std::string_view Rest = *Text;
        bool First = true;
        while (!Rest.empty()) {
            const std::size_t End = Rest.find('\n');
            std::string_view Line = Rest.substr(0, End);
            Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 1);
            Line = platform::TrimBlankOrControl(Line);
            // An empty line names no address.
            if (Line.empty())
                continue;
            const int Position = AddLink(WithScheme(std::string(Line)), std::string(),
                                         std::string(), TFileFlag::RootFile, 0, -1, FSite.Folder());
            if (First) {
                FStartRecord = Position;
                First = false;
            }
        }
        return;
    }
    const TStartURLList& Starts = FSite.StartURLs();
    for (int Index = 0; Index < Starts.Count(); ++Index) {
        const TStartURL& Start = *Starts.Items(Index);
        const TWebAction* Action = Start.GetWebAction();
        const TFileFlags Flags =
            Action != nullptr && Action->NotARootFile ? TFileFlags(0) : TFileFlag::RootFile;
        const std::string URL = WithScheme(Start.URL());
        if (!Start.WebActionName.empty()) {
            if (std::unique_ptr<PFileData> Item = FFileList.FindRequest(URL, Start.PostData())) {
                Item->SetDLActionName(Start.WebActionName);
                FFileList.ReleaseItem(Item);
            }
        }
        const int Position =
            AddLink(URL, Start.PostData(), Start.WebActionName, Flags, 0, -1, FSite.Folder());
        if (Index == 0)
            FStartRecord = Position;
    }
}

void TClientData::AddFavIcons() {
    const std::string First = FSite.StartURL();
    if (First.empty())
        return;
    std::string Scheme, Host, Query, Extension, Name, Folder;
    ParseURLParts(WithScheme(First), Scheme, Host, Query, Extension, Name, Folder);
    if (Host.empty())
        return;
    // A favourite icon is looked for in the start page's folder and at every
    // folder above it, the deepest first and the server root last. A name
    // with an extension names a page, not a folder; one without may name a
    // folder, and is looked below too.
    std::string Path = Folder;
    if (Extension.empty())
        Path += Name;
    // A start address that names a folder would otherwise give "//" before
    // the icon's name.
    if (!Path.empty() && Path.back() == '/')
        Path.pop_back();
    for (int N = 1;; ++N) {
        const std::string URL = Scheme + "://" + Host + Path + "/favicon.ico";
        if (FFileList.IndexOfRequest(URL, std::string()) < 0)
            FFileList.AddFile(URL, std::string(), DataFolder() + "favicon" + TwoDigits(N) + ".ico",
                              0, 0, 0, -1, std::string(), TFileFlag::FavIcon);
        if (Path.empty())
            break;
        const std::size_t Cut = Path.find_last_of("/\\");
        Path = Cut == std::string::npos ? std::string() : Path.substr(0, Cut);
    }
}
