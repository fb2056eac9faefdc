/*
 * Checks a site's own behaviour apart from its stored text: defaults, setters, the change event,
 * the folder with its cookie file, and the update plan. The Get forms of the plan give the values
 * in effect, which come from the owner's schedule when the site's schedule number matches one and
 * from the site itself otherwise. Attaching a change handler already raises the event once, so a
 * test has to count that call or reset its counter.
 */
#include "sites/Site.h"

#include "tests/sites/SiteOwnerSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Site, ANewSiteHasItsDefaultsAndNoStartAddress) {
    TSite Site(nullptr, 7);
    EXPECT_EQ(Site.RefNo(), 7);
    EXPECT_EQ(Site.StartURLs().Count(), 0);
    EXPECT_EQ(Site.StartURL(), "");
    TSiteSettings Expected;
    Expected.RefNo = 7;
    // Taken from the site itself, as this time has no fixed default to compare with. The other
    // settings must equal those of a fresh TSiteSettings.
    Expected.NextDownloadTime = Site.NextDownloadTime();
    EXPECT_EQ(Site.Settings(), Expected);
    EXPECT_EQ(Site.LastAction(), TSiteAction::None);
    EXPECT_EQ(Site.FileTypes(), TFileTypeGroups::All());
    EXPECT_EQ(Site.Actions(), TSiteActions{TSiteAction::Strip});
    EXPECT_EQ(Site.UpdDays().Bits(), 0b1111100) << "Monday to Friday";
    EXPECT_TRUE(Site.CookieList().DropExpired());
    EXPECT_EQ(Site.CookieList().FileName(), "") << "no folder, no cookie file";
}

TEST(Site, SettingTheStartAddressMakesExactlyOne) {
    TSite Site(nullptr, 1);
    int Changes = 0;
    Site.SetOnChange([&](TSite*) { ++Changes; });
    EXPECT_EQ(Changes, 1) << "setting the event raises it";
    Site.SetStartURL("http://example.test/");
    Site.SetStartURL("http://example.test/index.html");
    ASSERT_EQ(Site.StartURLs().Count(), 1);
    EXPECT_EQ(Site.StartURL(), "http://example.test/index.html");
    // One call for attaching the handler and one for each SetStartURL. Making the first address
    // must not raise the event a second time.
    EXPECT_EQ(Changes, 3);
}

TEST(Site, TheFolderKeepsItsCaseAndEndsInASlash) {
    TSite Site(nullptr, 1);
    Site.SetFolder("/home/Me/Sites/Example");
    EXPECT_EQ(Site.Folder(), "/home/Me/Sites/Example/");
    EXPECT_EQ(Site.CookieList().FileName(), "/home/Me/Sites/Example/Siteloom/Cookies.dat");
    Site.SetFolder("/home/Me/Sites/Other/");
    EXPECT_EQ(Site.Folder(), "/home/Me/Sites/Other/");
    // The cookie file follows the folder, so clearing the folder has to clear the file name too
    // and not leave the last path in use.
    Site.SetFolder("");
    EXPECT_EQ(Site.CookieList().FileName(), "");
}

TEST(Site, SettersRaiseTheChangeEventAndDirectValuesDoNot) {
    TSite Site(nullptr, 1);
    int Changes = 0;
    Site.SetOnChange([&](TSite*) { ++Changes; });
    // Drops the call that attaching the handler caused.
    Changes = 0;
    Site.SetName("Example");
    Site.SetMaxFileSize(1000);
    Site.SetAction(TSiteAction::Update);
    Site.SetAdvancedFiltering(true);
    Site.SetAdvancedExpression("1 and 2");
    EXPECT_EQ(Changes, 5);
    EXPECT_TRUE(Site.FilterList().AdvancedFiltering());
    EXPECT_EQ(Site.FilterList().AdvancedExpression(), "1 and 2");
    // These four store their value without raising the event, so the count stays at 5.
    Site.SetRemoteRoot("http://example.test/");
    Site.SetFiles(12);
    Site.SetIgnoreQuery(true);
    Site.SetPath("/Sites/News/");
    EXPECT_EQ(Changes, 5);
}

TEST(Site, SettingsAreAPlainSnapshot) {
    TSite Site(nullptr, 1);
    Site.SetName("Before");
    const TSiteSettings Snapshot = Site.Settings();
    Site.SetName("After");
    EXPECT_EQ(Snapshot.Name, "Before");
    EXPECT_EQ(Site.Settings().Name, "After");
}

TEST(Site, TheUpdatePlanInEffectComesFromItsNamedSchedule) {
    TTestSiteOwner Owner;
    TSchedule* Group = Owner.List.Add();
    Group->DateWhen = 3;
    Group->Days = TDaySet(1 << 8);
    // Day 0 in the schedule and in the site alike, to show that the getter turns it into 1 from
    // either source.
    Group->Date = 0;
    Group->AtTime = 300;
    Group->EveryTime = 30;
    Group->EveryStart = 600;
    Group->EveryFinish = 1440;
    TSite Site(&Owner, 1);
    Site.SetUpdDate(0);
    EXPECT_EQ(Site.GetSchedule(), nullptr);
    EXPECT_EQ(Site.GetUpdDate(), 1) << "day 0 counts as the 1st";
    EXPECT_EQ(Site.GetUpdTime(), 420);

    Site.SetScheduleRefNo(Group->RefNo);
    EXPECT_EQ(Site.GetSchedule(), Group);
    EXPECT_EQ(Site.GetUpdWhen(), 3);
    EXPECT_EQ(Site.GetUpdDays(), TDaySet(1 << 8));
    EXPECT_EQ(Site.GetUpdDate(), 1);
    EXPECT_EQ(Site.GetUpdTime(), 300);
    EXPECT_EQ(Site.GetUpdEveryTime(), 30);
    EXPECT_EQ(Site.GetUpdEveryStart(), 600);
    EXPECT_EQ(Site.GetUpdEveryFinish(), 1440);
    // Changed after the site was given the schedule, and seen at once: the site looks the schedule
    // up at each call and keeps no copy of it. DateWhen is still 3, but Manual overrides it.
    Group->Manual = true;
    EXPECT_EQ(Site.GetUpdWhen(), 0) << "a manual schedule updates by hand only";

    // The list holds a single schedule, so this number matches none. The site falls back to its
    // own time, 420, without an error.
    Site.SetScheduleRefNo(Group->RefNo + 5);
    EXPECT_EQ(Site.GetSchedule(), nullptr) << "a number the owner has no schedule for";
    EXPECT_EQ(Site.GetUpdTime(), 420);
}

} // namespace
