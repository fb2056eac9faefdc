/*
 * Fills a template to make a site's HTML report page, and finds or removes what earlier runs left
 * behind. Execute reads the template whole, copies the text between the braces as it stands and
 * asks FieldText for the text of each field in turn. The page grows in memory and goes to the
 * writer after the last field, so an exception from a field leaves the earlier page as it was.
 * Execute and DeleteReport both take the folder from DataFolderOf, which keeps them on the same
 * file.
 */
#include "sites/ParseReport.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalLocations.h"
#include "foundation/Sources.h"
#include "foundation/UrlEscape.h"
#include "parsing/AbstractStripParser.h"
#include "platform/ByteText.h"
#include "platform/SafeFile.h"
#include "sites/ReportTables.h"
#include "sites/SecretFilter.h"
#include "sites/Site.h"

#include <cerrno>
#include <filesystem>

namespace {

const char* const ReportName = "whatsnew";
const char* const ReportExtension = ".html";

// SiteFolder must end in "/", because nothing is put between the two parts: "/a/site/" gives
// "/a/site/Siteloom/".
std::string DataFolderOf(const std::string& SiteFolder) {
    return SiteFolder + "Siteloom/";
}

// A link to a file of the site folder, an absolute path, written into a
// double-quoted attribute. The escaping of a relative link would take the
// empty first segment for one to guard with "./"; the path keeps its own "/".
std::string AbsoluteLocalHref(const std::string& Path) {
    if (Path.empty() || Path.front() != '/')
        return XMLEncode(EscapeLocalLink(Path));
    // For "/a/b.html" the part "a/b.html" is escaped and the "/" put back. The link is escaped
    // first and XML-encoded last, since the attribute holds the finished link.
    return XMLEncode("/" + EscapeLocalLink(std::string_view(Path).substr(1)));
}

} // namespace

TReportParser::TReportParser() : FTemplateDir(ProgramFolder + "html/") {}

int TReportParser::RunCount(const std::string& SiteFolder) {
    int Count = 1;
    std::error_code Error;
    // Counting stops at the first gap: with Files1, Files2 and Files4 the result is 3. An error
    // makes exists return false and so ends the loop too.
    while (std::filesystem::exists(SiteFolder + "Files" + std::to_string(Count), Error))
        ++Count;
    return Count;
}

void TReportParser::DeleteReport(const std::string& SiteFolder) {
    const std::string Page = DataFolderOf(SiteFolder) + ReportName + ReportExtension;
    std::error_code Error;
    // symlink_status looks at the entry itself, so a symbolic link of that name is left alone, and
    // so is a missing page.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(Page, Error)))
        DeleteFileNotify(Page);
}

std::string TReportParser::FieldText(std::string_view Name, TSite& Site, TFileList& FileList,
                                     const std::string& DataFolder) {
    const std::string Field = platform::AsciiLowerCase(Name);
    if (Field == "errorlist")
        return AbsoluteLocalHref(Site.Folder() + "Errors.html");
    if (Field == "errormsg")
        return AllFilesFetched(FileList) ? "There were no errors" : "View error list";
    if (Field == "filelist")
        return AbsoluteLocalHref(Site.Folder() + "Files.html");
    if (Field == "sitename")
        return XMLEncode(Site.Name());
    if (Field == "striptable")
        return RunTable(DataFolder + RunListFileName);
    if (Field == "whatsnewtable")
        return FetchedFilesTable(FileList, DataFolder + ReportName + ReportExtension,
                                 TSecretFilter::Of(Site));
    return {};
}

void TReportParser::Execute(TSite& Site, TFileList& FileList) {
    const std::string DataFolder = DataFolderOf(Site.Folder());
    ForceDirectoriesNotify(DataFolder);
    const std::string Template = ReadFileText(FTemplateDir + ReportName + ReportExtension);

    std::string Page;
    Page.reserve(Template.size());
    std::size_t Pos = 0;
    while (Pos < Template.size()) {
        const std::size_t Open = Template.find('{', Pos);
        if (Open == std::string::npos) {
            Page.append(Template, Pos);
            break;
        }
        Page.append(Template, Pos, Open - Pos);
        std::size_t Close = Template.find('}', Open + 1);
        // The name then runs to the end, and Pos lands one past the size, which ends the loop: in
        // "a{b" Open is 1, Close 3, the name "b" and Pos 4.
        if (Close == std::string::npos)
            Close = Template.size();
        // The replacement goes straight to Page and is not searched again, so braces in a site's
        // name stay plain text.
        Page += FieldText(std::string_view(Template).substr(Open + 1, Close - Open - 1), Site,
                          FileList, DataFolder);
        Pos = Close + 1;
    }

    const std::string Output = DataFolder + ReportName + ReportExtension;
    platform::SafeFileWriter Writer(Output, platform::FileAccess::Shared,
                                    platform::FileRole::SiteFile);
    Writer.Write(Page);
    if (!Writer.Commit())
        throw EInOutError("Cannot create file \"" + Output + "\"", errno);
}
