/*
 * Passes three addresses that carry a login through the saved link list, the parse log and the
 * table of fetched files, and searches each output for the secret. The filter is taken from the
 * site once, so the password has to be set before it. All passes share one folder and write the
 * same file names again.
 */
#include "engine/parse/ParseLog.h"
#include "engine/parse/SiteData.h"
#include "sites/DiskFileList.h"
#include "sites/LinkList.h"
#include "sites/ReportTables.h"
#include "sites/SecretFilter.h"
#include "sites/Site.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A login form sent by GET carries the password in its address: no writer
// that shows or stores addresses lets it through, however it is encoded.
TEST(SecretWriters, ASitesPasswordInAnAddressReachesNoWriter) {
    const std::string Folder = testsupport::MakeTempFolder("site");
    std::filesystem::create_directories(Folder + "Siteloom");
    TSite Site(nullptr, 1);
    Site.SetFolder(Folder);
    Site.SetPassword("s3cret word");
    const TSecretFilter Secrets = TSecretFilter::Of(Site);
    for (const std::string URL : {"http://h/check?user=angler&pass=s3cret+word",
                                  "http://h/check?pass=s3cret%20word", "http://angler:x@h/"}) {
        SCOPED_TRACE(URL);
        // The first two addresses hold the site's own password with its space as + or %20, so the
        // search is for the part before the space, which both spell alike. The third has another
        // password before the host, searched for with its delimiters because a lone x could occur
        // anywhere.
        const std::string Secret = URL.find('@') != std::string::npos ? ":x@" : "s3cret";

        TLinkList Links;
        Links.Add(URL, 2);
        Links.SaveToFile(Folder + "Siteloom/LinkList.dat", &Secrets);
        EXPECT_EQ(testsupport::ReadFileText(Folder + "Siteloom/LinkList.dat").find(Secret),
                  std::string::npos);

        {
            TParseLog Log(Folder, TSiteParseSettings::Of(Site).Secrets);
            Log.Open();
            Log.Add("Not Success: " + URL);
            Log.Close();
        }
        const std::string Parsed = testsupport::ReadFileText(Folder + "Siteloom/Parse.log");
        EXPECT_EQ(Parsed.find(Secret), std::string::npos) << Parsed;
        // Without this check a log that dropped the whole line would pass too.
        EXPECT_NE(Parsed.find("Not Success: http"), std::string::npos);

        TDiskFileList List("", Folder);
        const int Index = List.AddFile(URL, "", Folder + "check.html", 0, 0, 0, -1, "", 0);
        auto Item = List.GetItem(Index);
        Item->SetStatus(TDownloadState::Success);
        Item->SetNewFile(true);
        Item->SetContinueThisGo(true);
        List.ReleaseItem(Item);
        const std::string Table =
            FetchedFilesTable(List, Folder + "Siteloom/whatsnew.html", Secrets);
        EXPECT_EQ(Table.find(Secret), std::string::npos) << Table;
        EXPECT_NE(Table.find("check.html"), std::string::npos);
    }
}
