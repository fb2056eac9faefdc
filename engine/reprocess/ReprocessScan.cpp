#include "engine/reprocess/Reprocess.h"
#include "engine/reprocess/ReprocessNames.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"
#include "sites/LinkAddress.h"

namespace {

bool EndsWithTemp(const std::string& Name) {
    return Name.size() > 5 &&
           AsciiStartsText(std::string_view(Name).substr(Name.size() - 5), ".temp");
}

} // namespace

void TReProcess::BeginScan(bool TempOnly) {
    SetOperation(FindingFiles);
    FTempOnly = TempOnly;
    FSearch.emplace();
    FSearch->SetPath(FFolder);
    FSearch->SetMask(TempOnly ? "*.temp" : "*.*");
    FSearch->SetAttributes(faReadOnly | faHidden | faSysFile | faArchive);
    FSearch->SetRecursive(true);
    FPhase = TPhase::Scan;
}

// The folder of the site's first start address, which the files of the
// site folder itself are taken to come from.
std::string TReProcess::StartFolder() const {
    std::string Start = FSettings.StartURL;
    if (Start.empty())
        return {};
    if (Start.find("://") == std::string::npos)
        Start = "http://" + Start;
    // "http://host" names the host's root folder.
    if (Start.find('/', Start.find("://") + 3) == std::string::npos)
        return Start + "/";
    return ExtractURLFolder(Start);
}

bool TReProcess::ScanNextFile() {
    if (Aborted || !FSearch->FindNext()) {
        FSearch.reset();
        return false;
    }
    if ((FSearch->Attr() & faDirectory) != 0)
        return true;
    const std::string Found = FSearch->CurrentFolder() + FSearch->FileName();
    // The program's data, links and anything outside the site are never
    // files of the site; nor are the further parts of a segmented download.
    if (!IsSiteFile(Found) || IsNumberedPartFile(Found))
        return true;
    const bool IsTemp = EndsWithTemp(Found);
    const std::string Local = IsTemp ? WithoutTempExtension(Found) : Found;
    try {
        // A ".temp" copy stands for its file only when it is a finished
        // download that is not older than the stored file.
        if (IsTemp && !IsUsableTemp(Local))
            return true;
        std::string URL = ImportAddress(NumberedNameBase(Found), FFolder, StartFolder());
        if (!URL.empty()) {
            // A folder's page is listed under the folder's address, as a
            // run lists it.
            URL = EscapeURL(StripDefaultDocument(URL));
        }
        TakeFoundFile(Local, Found, URL, IsTemp);
    } catch (const std::exception&) {
        // One entry that cannot be taken leaves the others.
    }
    return true;
}
