#include "engine/SiteCompletion.h"

#include "engine/parse/SiteData.h"
#include "engine/run/ClientData.h"
#include "foundation/DateUtil.h"
#include "sites/CopyPath.h"
#include "sites/ParseReport.h"
#include "sites/SecretFilter.h"
#include "sites/Site.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string Stamp() {
    const TDateTime At = Now();
    return ShortDateStr(At) + " " + RunLogTime();
}

std::string TwoDigits(int N) {
    return std::string(1, static_cast<char>('0' + N / 10)) + static_cast<char>('0' + N % 10);
}

// The icon fetched for the site: the first favicon the run stored, which is
// the one found deepest along the start address's path.
void ChooseIcon(TClientData& Run) {
    const std::string Folder = Run.DataFolder();
    for (int N = 1; N <= 99; ++N) {
        const std::string Name = Folder + "favicon" + TwoDigits(N) + ".ico";
        if (IsFileThere(Name)) {
            Run.Site().SetIconFile(Name);
            return;
        }
    }
}

void WriteReport(TClientData& Run) {
    try {
        // The report goes into the data folder as it is now.
        Run.DataFile("whatsnew.html");
        TReportParser Report;
        Report.Execute(Run.Site(), Run.FileList());
    } catch (const std::exception&) {
        Run.Log("Error creating reports");
    }
}

void SetRootFile(TClientData& Run) {
    try {
        Run.Site().SetRootFile(Run.FileList().GetRootFileName());
    } catch (const std::exception&) {
        Run.Log("Error setting rootfile");
    }
}

// A site paused without parsing keeps the marks of the files its
// interrupted run took, so that the continue finds them.
void ClearContinueMarks(TClientData& Run) {
    if (Run.Site().PausedState() == 2)
        return;
    TDiskFileList& List = Run.FileList();
    const int Count = List.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = List.GetItem(Index);
        Item->SetContinueThisGo(false);
        List.ReleaseItem(Item);
    }
}

// A run whose list holds nothing (a continue that could not read the stored
// lists) leaves the stored lists as they are.
bool NothingToSave(TClientData& Run) {
    if (Run.FileList().Count() > 0)
        return false;
    Run.Log("The file list has no entries: the stored lists are left as they are");
    return true;
}

void SaveFileList(TClientData& Run) {
    if (NothingToSave(Run))
        return;
    const std::string Name = Run.DataFolder() + "FileList.cfg";
    Run.Log("Write file list: " + Name);
    try {
        Run.FileList().SaveToFile(Run.DataFile("FileList.cfg"));
    } catch (const std::exception& Error) {
        Run.Log(std::string("Error writing file list: ") + Error.what());
    }
}

void SaveLinkList(TClientData& Run) {
    if (Run.FileList().Count() == 0)
        return;
    const std::string Name = Run.DataFolder() + "LinkList.dat";
    Run.Log("Write link list: " + Name);
    try {
        const TSecretFilter Secrets = TSecretFilter::Of(Run.Site());
        Run.LinkList().SaveToFile(Run.DataFile("LinkList.dat"), &Secrets);
    } catch (const std::exception& Error) {
        Run.Log(std::string("Error writing link list: ") + Error.what());
    }
}

// Session cookies end with the run; the others are kept only when the site
// asks for it.
void SaveCookies(TClientData& Run) {
    TCookieList& Cookies = Run.Site().CookieList();
    Cookies.DeleteSessionCookies();
    if (!Run.Site().StoreCookies() || Cookies.FileName().empty())
        return;
    try {
        if (!Run.Work().Data().MayWrite(Cookies.FileName()))
            throw EDataFolderError(Run.Work().Data().RefusalText());
        Cookies.SaveToFile(Cookies.FileName());
    } catch (const std::exception& Error) {
        Run.Log(std::string("Error writing cookies: ") + Error.what());
    }
}

} // namespace

void ParseDone(TClientData& Run, std::uint8_t ErrorStatus) {
    if (ErrorStatus != 0) {
        Run.EndStatus = ErrorStatus;
        Run.Log("EndStatus error from Parser");
    }
    ChooseIcon(Run);
    // A run that found no list to work on (a continue that could not read
    // it) leaves the site's report, recovery log and root file as they are.
    if (Run.FileList().Count() > 0) {
        Run.Log("AfterDownload - Creating reports " + Stamp());
        WriteReport(Run);
        Run.RemoveRecoverLog();
        SetRootFile(Run);
    }
    Run.Log("ParseDone - Completed " + Stamp());
    ClearContinueMarks(Run);
    SaveFileList(Run);
    SaveLinkList(Run);
    SaveCookies(Run);
    Run.FlushLogs();
    if (Run.OnParseFinished)
        Run.OnParseFinished(Run);
}

void RecordStoppedParse(TClientData& Run, const TSiteParseResult& Result) {
    TSite& Site = Run.Site();
    Site.SetParseErrorStatus(Result.ParseErrorStatus);
    Site.SetNextToParse(Result.NextToParse);
    if (Result.Stopped) {
        Run.Log("Pause during parse");
        Site.SetPausedState(3);
        Run.EndStatus = TEndStatus::Paused;
    } else {
        Run.RemoveRecoverLog();
        SetRootFile(Run);
        ClearContinueMarks(Run);
    }
    SaveFileList(Run);
    SaveLinkList(Run);
    SaveCookies(Run);
    Run.FlushLogs();
}
