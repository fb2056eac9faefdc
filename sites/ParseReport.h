#pragma once

#include "foundation/Exception.h"

#include <string>
#include <string_view>

class TFileList;
class TSite;

// The run list of a copy in its data folder: two lines for every run of the
// site, the date-time it began as a number of days, then its action as a
// number (0 download, 1 update, 2 resume download, 4 resume update). Kept in
// the data folder, where no file of the site can take its name.
inline constexpr const char* RunListFileName = "StripList.dat";

// A report page that cannot be made: its run list holds something that is no
// number.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

// Writes a site's report page "whatsnew.html" into its data folder (the site
// folder followed by "Siteloom/") from the template "whatsnew.html" of the
// program's "html/" folder. The template is copied as it stands except for
// field names between braces, which are replaced (the case of a name does
// not matter; a "{" without "}" takes the rest of the template as its name):
//
//   {sitename}       the site's name
//   {errormsg}       "There were no errors" when every file was fetched, else
//                    "View error list"
//   {errorlist}      the link to the error list page, the site folder +
//                    "Errors.html"
//   {filelist}       the link to the file list page, the site folder +
//                    "Files.html"
//   {striptable}     rows of the site's runs, read from the run list
//                    "StripList.dat" in the data folder (only the heading
//                    row without that file)
//   {whatsnewtable}  rows of the files this run fetched, each linking to the
//                    local file, its folder and its web address
//   any other name   nothing
//
// Text that came from the web or the disk is HTML-escaped, and every link is
// percent-encoded, so no name or address can add markup to the page.
class TReportParser {
public:
    TReportParser();

    // The folder of the template, ending in "/": the program folder +
    // "html/" at first.
    const std::string& TemplateDir() const { return FTemplateDir; }
    void SetTemplateDir(std::string Value) { FTemplateDir = std::move(Value); }

    // Writes the report of the site and its file list. The page is replaced
    // as a whole, or not at all: raises ESourceError "File not found: " for a
    // missing template, EReportError for a run list that is no list of
    // numbers, EInOutError when the page cannot be written.
    void Execute(TSite& Site, TFileList& FileList);

    // Deletes the report page of the site in that folder, if there is one.
    static void DeleteReport(const std::string& SiteFolder);

    // The first n from 1 upward for which the site folder holds no file
    // "Files" followed by n.
    static int RunCount(const std::string& SiteFolder);

private:
    std::string FieldText(std::string_view Name, TSite& Site, TFileList& FileList,
                          const std::string& DataFolder);

    std::string FTemplateDir;
};
