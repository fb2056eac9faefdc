/*
 * Writes sites out as tag text and reads such text back, comparing settings, lists, errors and
 * logged messages. TagOf gives the text of one site, FillEveryField loads a site with awkward
 * values, and ExpectSameLists compares the addresses, web actions and filters of two sites that
 * have the shape FillEveryField gives them. A site built without an owner reads strictly, so an
 * unknown attribute in its text raises an error. The event log outlives a single test, so a test
 * that looks at it sets up a TLogFile before it reads.
 */
#include "sites/Site.h"

#include "foundation/Logging.h"
#include "tests/sites/SiteOwnerSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ErrorMessage;

const TDateTime Noon = EncodeDateTime(2007, 4, 22, 12, 0, 0, 0);

// Starts from an empty string at each call, so the result holds this one site's text and can be
// compared whole.
std::string TagOf(const TSite& Site) {
    std::string Text;
    Site.WriteTag(Text);
    return Text;
}

// The event log written to a file of the test's own while it lives.
struct TLogFile {
    // Name is set before the body runs, so the log is pointed at a finished path. The destructor
    // takes that path off the log again, or later tests would go on logging under this test's file
    // name.
    TLogFile() : Name(testsupport::MakeTempFolder() + "Log.log") { GetLog().SetFileName(Name); }
    ~TLogFile() { GetLog().SetFileName(""); }
    // Reads the file afresh at each call, so it has to be called after the reading whose messages
    // are wanted and while the object still lives.
    std::string Text() const { return testsupport::ReadFileText(Name); }
    std::string Name;
};

// Compares the whole text, so a change in order, spacing, quoting or a default value fails here.
// Besides the name, address, folder, last update and filter set below, the values are those of a
// new site. An unset loginurl does not appear, while empty values such as username do.
TEST(SiteTag, ASiteOfDefaultsIsWrittenInTheAttributeOrderOfTheFile) {
    TSite Site(nullptr, 1);
    Site.SetName("Example");
    Site.SetStartURL("http://example.test/");
    Site.SetFolder("/home/me/Sites/Example/");
    Site.SetLastUpdate(39194.5);
    auto Item = std::make_unique<TFilterItem>();
    Item->Kind = TFilterKind::Exclude;
    Item->Field = TFilterField::Extension;
    Item->Value = "zip";
    // The list takes the item over; Item is empty after this line and must not be used again.
    Site.FilterList().Add(std::move(Item));
    // Sets are stored in two ways: filetypes and actions repeat the attribute once per member,
    // while upddays joins its day numbers with commas, 2 to 6 being Monday to Friday. The filter
    // follows the opening tag as an element of its own, with its value in single quotes.
    EXPECT_EQ(TagOf(Site),
              "<site name=\"Example\" url=\"http://example.test/\" sitetype=\"Standard\" "
              "multipagesfile=\"\" folder=\"/home/me/Sites/Example/\" remoteroot=\"\" "
              "username=\"\" key=\"\" login=\"no\" authprompt=\"no\" httplogin=\"no\" "
              "useloginurl=\"no\" action=\"Strip\" lastaction=\"None\" filetypes=\"Text\" "
              "filetypes=\"Graphics\" filetypes=\"Multimedia\" filetypes=\"Others\" "
              "maxfilesize=\"-100\" minfilesize=\"-1\" primaryonlysubs=\"yes\" "
              "graphicservers=\"yes\" primarydepth=\"-1\" serverdepth=\"-1\" otherdepth=\"-1\" "
              "rootfile=\"\" actions=\"Strip\" lastupdate=\"39194.5\" "
              "advancedfiltering=\"no\" advancedexpression=\"\" schedulerefno=\"-1\" "
              "schwhen=\"0\" schday=\"0\" schdate=\"1\" schtime=\"1380\" updwhen=\"0\" "
              "upddays=\"2,3,4,5,6\" upddate=\"1\" updtime=\"420\" updeverytime=\"-120\" "
              "updeverystart=\"540\" updeveryfinish=\"960\" lastattempt=\"0\" "
              "advancedoptions=\"no\" path=\"\" options=\"\" files=\"-1\" newfiles=\"0\" "
              "changedfiles=\"0\" pages=\"-1\" newpages=\"0\" changedpages=\"0\" "
              "oldlastfile=\"0\" ignorequery=\"no\" storecookies=\"yes\" "
              "rewritehttps=\"no\">\r\n"
              "<FilterItem Kind=Exclude Field=Extension Match=Equal Value='zip'></FilterItem>\r\n"
              "</site>\r\n");
}

// Text that no value may lose: both quotes, the backslash and its escape
// letters, tag brackets, an ampersand, line breaks, a tab, a control
// character, blanks at both ends and UTF-8.
std::string Hostile(const std::string& Tag) {
    // The caller's tag stands in the middle, so each field gets a text of its own and two fields
    // swapped in writing or reading show up as a difference. The last bytes are a two-byte and a
    // three-byte UTF-8 character.
    return "  " + Tag + " \"q\" 'q' \\ \\Q\\N <b>&amp; & \r\n\tx\x01\x7F \xC3\xBC\xE2\x82\xAC  ";
}

// Expects a new site, since the lists are added to and their positions matter later. Numbers and
// flags are moved away from their defaults, such as 600 for schtime in place of 1380, because a
// field lost on the way would otherwise read back as its default and look right.
void FillEveryField(TSite& Site) {
    Site.SetName(Hostile("name"));
    Site.SetStartURL(Hostile("http://example.test/"));
    // SetStartURL has already made the address at index 0, so this one is at index 1, where
    // ExpectSameLists looks for the link to a web action. The list keeps ownership.
    TStartURL* Login = Site.StartURLs().Add();
    Login->SetURL("http://example.test/login?a=1&b=2");
    Login->SetPostData(Hostile("user=me&pass="));
    Login->SetIsLoginURL(true);
    // Has to be the same text as the name of the form filler added below, or the address finds no
    // web action.
    Login->WebActionName = Hostile("filler");
    Site.SetSiteType(TSiteType::FormFilling);
    Site.SetMultiPagesFile(Hostile("pages.txt"));
    // The slash is put after the blanks that end the hostile text, so the folder already has the
    // ending SetFolder gives it.
    Site.SetFolder(Hostile("/home/Me/Sites/") + "/");
    Site.SetRemoteRoot(Hostile("http://example.test/root"));
    Site.SetUserName(Hostile("user"));
    Site.SetPassword(Hostile("password"));
    Site.SetLogin(true);
    Site.SetAuthPrompt(true);
    Site.SetHTTPLogin(true);
    Site.SetUseLoginURL(true);
    Site.SetLoginURL(Hostile("http://example.test/login"));
    Site.SetAction(TSiteAction::ContinueUpdate);
    Site.SetLastAction(TSiteAction::Update);
    Site.SetFileTypes({TFileTypeGroup::Text, TFileTypeGroup::Others});
    Site.SetMaxFileSize(123456);
    Site.SetMinFileSize(7);
    Site.SetPrimaryOnlySubs(false);
    Site.SetGraphicServers(false);
    Site.SetPrimaryDepth(3);
    Site.SetServerDepth(2);
    Site.SetOtherDepth(1);
    Site.SetRootFile(Hostile("index.html"));
    // None is put in as a member like the others and has to come back as one.
    Site.SetActions({TSiteAction::Update, TSiteAction::ContinueStrip, TSiteAction::None});
    // Neither value has a 15-digit form that reads back as itself.
    Site.SetLastUpdate(39194.458333333336);
    Site.SetAdvancedFiltering(true);
    Site.SetAdvancedExpression(Hostile("1 and not 2"));
    Site.SetDeleteOnUpdate(true);
    Site.SetPausedState(2);
    Site.SetNextToParse(42);
    Site.SetScheduleRefNo(9);
    Site.SetSchWhen(3);
    Site.SetSchDay(5);
    Site.SetSchDate(17);
    Site.SetSchTime(600);
    Site.SetUpdWhen(2);
    // Monday, Wednesday and Sunday. Sunday is bit 8, which makes the value 4 + 16 + 256 = 276,
    // more than one byte holds.
    Site.SetUpdDays(TDaySet(1 << 2 | 1 << 4 | 1 << 8));
    Site.SetUpdDate(28);
    Site.SetUpdTime(1000);
    Site.SetUpdEveryTime(45);
    Site.SetUpdEveryStart(480);
    Site.SetUpdEveryFinish(1200);
    Site.SetLastAttempt(39194.123456789012);
    Site.SetAdvancedOptions(true);
    Site.SetPath(Hostile("/Sites/News/"));
    Site.SetQuickUpdate(false);
    Site.SetChangeExtensions(false);
    Site.SetNoReParse(true);
    Site.SetFiles(10);
    Site.SetNewFiles(3);
    Site.SetChangedFiles(2);
    Site.SetPages(8);
    Site.SetNewPages(1);
    Site.SetChangedPages(4);
    // A negative count in a field whose default is 0, so the sign has to survive as well.
    Site.SetOldLastFile(-1);
    Site.SetIgnoreQuery(true);
    Site.SetStoreCookies(false);
    Site.SetRewriteHTTPS(true);
    Site.SetIconFile(Hostile("icon.png"));

    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Name = Hostile("filler");
    Filler->NotARootFile = true;
    Filler->Post = true;
    Filler->URL = Hostile("http://example.test/form");
    Filler->Add(Hostile("field"), Hostile("value"));
    Filler->Add("pass", Hostile("secret"));
    Site.WebActionList().Add(std::move(Filler));
    // A second action with no name, address or fields. It shows that the reader keeps neighbouring
    // actions apart and lets nothing of the first run into the second.
    Site.WebActionList().Add(std::make_unique<TWAFormFiller>());

    // Filter values are written between single quotes, so the first value, which has more of them
    // around its tag, tests the very character that could end it early. The item is made inside
    // the loop because the list takes each one over.
    for (const auto& Value : {Hostile("'single'"), Hostile("double")}) {
        auto Item = std::make_unique<TFilterItem>();
        Item->Kind = TFilterKind::Required;
        Item->Field = TFilterField::EntirePath;
        Item->Match = TFilterMatch::NotContains;
        Item->Value = Value;
        Site.FilterList().Add(std::move(Item));
    }
}

// The counts are asserted before each loop, because a shorter list in Read would be indexed past
// its end. A failed assertion leaves this helper but not the test that called it.
void ExpectSameLists(const TSite& Read, const TSite& Written) {
    ASSERT_EQ(Read.StartURLs().Count(), Written.StartURLs().Count());
    for (int I = 0; I < Written.StartURLs().Count(); ++I) {
        const TStartURL& A = *Read.StartURLs().Items(I);
        const TStartURL& B = *Written.StartURLs().Items(I);
        EXPECT_EQ(A.URL(), B.URL());
        EXPECT_EQ(A.PostData(), B.PostData());
        EXPECT_EQ(A.IsLoginURL(), B.IsLoginURL());
        EXPECT_EQ(A.WebActionName, B.WebActionName);
    }
    ASSERT_EQ(Read.WebActionList().Count(), Written.WebActionList().Count());
    for (int I = 0; I < Written.WebActionList().Count(); ++I) {
        // A cast to a reference throws std::bad_cast when the action is of another type, so a
        // wrong type ends the test as a failure before any field is compared.
        const auto& A = dynamic_cast<const TWAFormFiller&>(*Read.WebActionList().Items(I));
        const auto& B = dynamic_cast<const TWAFormFiller&>(*Written.WebActionList().Items(I));
        EXPECT_EQ(A.DisplayName(), B.DisplayName());
        EXPECT_EQ(A.NotARootFile, B.NotARootFile);
        EXPECT_EQ(A.Post, B.Post);
        EXPECT_EQ(A.URL, B.URL);
        EXPECT_EQ(A.Fields, B.Fields);
        EXPECT_EQ(A.Values, B.Values);
    }
    // Both sides belong to Read, so equal pointers prove that the address found the action of its
    // own site by name. Needs two addresses and one action, as FillEveryField makes them.
    EXPECT_EQ(Read.StartURLs().Items(1)->GetWebAction(), Read.WebActionList().Items(0));
    ASSERT_EQ(Read.FilterList().Count(), Written.FilterList().Count());
    for (int I = 0; I < Written.FilterList().Count(); ++I) {
        const TFilterItem& A = *Read.FilterList().Items(I);
        const TFilterItem& B = *Written.FilterList().Items(I);
        EXPECT_EQ(A.Kind, B.Kind);
        EXPECT_EQ(A.Field, B.Field);
        EXPECT_EQ(A.Match, B.Match);
        EXPECT_EQ(A.Value, B.Value);
    }
    EXPECT_EQ(Read.AdvancedFiltering(), Written.AdvancedFiltering());
    EXPECT_EQ(Read.AdvancedExpression(), Written.AdvancedExpression());
}

TEST(SiteTag, EveryValueReadsBackIdenticalWhateverItHolds) {
    // Holds the time still for the whole test, so that a time taken from the clock is the same in
    // both sites and cannot upset the comparison of whole settings.
    testsupport::FixedClock Clock(Noon);
    TSite Written(nullptr, 1);
    FillEveryField(Written);
    const std::string Text = TagOf(Written);
    // These are the plain middle parts of the hostile password, field value and post data. The
    // search covers the whole text, attribute names included, so no attribute may have such a word
    // in its name.
    for (const char* Secret : {"password", "secret", "user=me&pass="})
        EXPECT_EQ(Text.find(Secret), std::string::npos) << Secret << " stands in the clear";

    TSite Read(nullptr, 2);
    Read.ReadFromTagText(Text);
    // The site number comes from the constructor and not from this tag, so Read keeps its 2 while
    // Written has 1. Correcting a copy lets one comparison cover all the other settings.
    TSiteSettings Expected = Written.Settings();
    Expected.RefNo = 2;
    EXPECT_EQ(Read.Settings(), Expected);
    // Field by field, for a readable failure.
    EXPECT_EQ(Read.Name(), Written.Name());
    EXPECT_EQ(Read.Folder(), Written.Folder());
    EXPECT_EQ(Read.Password(), Written.Password());
    EXPECT_EQ(Read.LastUpdate(), Written.LastUpdate());
    EXPECT_EQ(Read.LastAttempt(), Written.LastAttempt());
    EXPECT_EQ(Read.Path(), Written.Path());
    ExpectSameLists(Read, Written);
}

TEST(SiteTag, ReadingAgainReplacesEverythingThatWasRead) {
    TSite Written(nullptr, 1);
    FillEveryField(Written);
    const std::string Text = TagOf(Written);
    TSite Site(nullptr, 2);
    // Set before the first reading, to show at the end that three readings leave it alone and that
    // it does not stop them.
    Site.SetReadOnly(true);
    Site.ReadFromTagText(Text);
    // Attributes such as url and webaction add an entry when read. Without clearing first, this
    // second reading would turn two addresses into four.
    Site.ReadFromTagText(Text);
    ExpectSameLists(Site, Written);

    // A shorter tag leaves nothing of the earlier one behind.
    Site.ReadFromTagText("<site name=\"Plain\" url=\"http://plain.test/\"></site>");
    EXPECT_EQ(Site.StartURLs().Count(), 1);
    EXPECT_EQ(Site.WebActionList().Count(), 0);
    EXPECT_EQ(Site.FilterList().Count(), 0);
    EXPECT_FALSE(Site.AdvancedFiltering());
    EXPECT_EQ(Site.AdvancedExpression(), "");
    EXPECT_EQ(Site.PausedState(), 0);
    EXPECT_EQ(Site.Password(), "");
    EXPECT_EQ(Site.IconFile(), "");
    EXPECT_EQ(Site.Folder(), "");
    EXPECT_EQ(Site.Files(), -1);
    EXPECT_TRUE(Site.QuickUpdate());
    // A tag without them has no plan and offers no action and file type.
    EXPECT_EQ(Site.SchWhen(), 1);
    // A new site starts with all file types and the Strip action, but reading starts from empty
    // sets, so the members named in the tag are the whole set.
    EXPECT_TRUE(Site.FileTypes().Empty());
    EXPECT_TRUE(Site.Actions().Empty());
    // What the list keeps about the site stays.
    EXPECT_EQ(Site.RefNo(), 2);
    EXPECT_TRUE(Site.ReadOnly());
}

TEST(SiteTag, ARunningSiteIsNotReadAgainInPlace) {
    TSite Site(nullptr, 1);
    Site.SetName("Busy");
    Site.SetStartURL("http://busy.test/");
    // Keeps the address itself and not just its text. Reading again would replace the list's
    // entries, and a running site may still be using them, so the same object must be there
    // afterwards.
    TStartURL* Held = Site.StartURLs().Items(0);
    Site.SetRunning(true);
    // ErrorMessage runs the call and gives back the message of the error it throws, or "(no
    // error)". The message ends with the name the site had before, not the one in the tag.
    EXPECT_EQ(ErrorMessage([&] { Site.ReadFromTagText("<site name=\"Other\"></site>"); }),
              "Site is running and cannot be read again: Busy");
    EXPECT_EQ(Site.Name(), "Busy");
    ASSERT_EQ(Site.StartURLs().Count(), 1);
    EXPECT_EQ(Site.StartURLs().Items(0), Held);
}

TEST(SiteTag, ATagThatFailsHalfWayLeavesTheSiteAsItWas) {
    TSite Written(nullptr, 1);
    FillEveryField(Written);
    TSite Site(nullptr, 1);
    Site.ReadFromTagText(TagOf(Written));
    const TSiteSettings Before = Site.Settings();
    // The name, address and web action come before the unknown attribute, so they have been met by
    // the time the error is raised. None of them may reach the site.
    EXPECT_EQ(ErrorMessage([&] {
                  Site.ReadFromTagText("<site name=\"New\" url=\"http://new.test/\" "
                                       "webaction=\"TWAFormFiller\" colour=\"red\">");
              }),
              "Site: Unknown attribute: colour");
    // The settings and the lists are compared separately, because a reader could restore one and
    // leave the other half changed.
    EXPECT_EQ(Site.Settings(), Before);
    ExpectSameLists(Site, Written);
}

TEST(SiteTag, ANumberThatIsNoneKeepsItsDefaultAndIsReportedOnce) {
    TLogFile Log;
    TSite Site(nullptr, 1);
    // Four values fail in different ways: letters, a fraction where a whole number belongs, a word
    // in place of a date, and an empty text. The good values stand between and after them, to show
    // that a bad one does not end the reading.
    Site.ReadFromTagText("<site name=\"Counted\" files=\"abc\" maxfilesize=\"1.5\" "
                         "lastupdate=\"yesterday\" pages=\"12\" upddate=\"\" options=\"Nq\">");
    EXPECT_EQ(Site.Files(), -1);
    EXPECT_EQ(Site.MaxFileSize(), -100);
    EXPECT_EQ(Site.LastUpdate(), 0);
    EXPECT_EQ(Site.UpdDate(), 1);
    // Reading went on after them.
    EXPECT_EQ(Site.Pages(), 12);
    EXPECT_FALSE(Site.QuickUpdate());
    // The whole log is compared, so a message per attribute would fail. The names are gathered in
    // the order of the tag and reported in one line that also names the site.
    EXPECT_EQ(Log.Text(), "Site Counted: not a number in files, maxfilesize, lastupdate, "
                          "upddate; the value was left unchanged\r\n");
}

TEST(SiteTag, AWebActionNumberThatIsNoneKeepsItsDefaultAndIsReported) {
    TLogFile Log;
    TSite Site(nullptr, 1);
    // Each actionrefno belongs to the webaction before it. The bad one therefore concerns the
    // first action, and the 9 must go to the second without touching the first.
    Site.ReadFromTagText("<site name=\"Acted\" webaction=\"TWAFormFiller\" actionrefno=\"x\" "
                         "actionurl=\"http://a.test/\" webaction=\"TWAFormFiller\" "
                         "actionrefno=\"9\" pages=\"3\">");
    ASSERT_EQ(Site.WebActionList().Count(), 2);
    EXPECT_EQ(Site.WebActionList().Items(0)->RefNo, 1) << "the number given when it was added";
    EXPECT_EQ(Site.WebActionList().Items(1)->RefNo, 9);
    EXPECT_EQ(Site.Pages(), 3);
    EXPECT_EQ(Log.Text(), "Site Acted: not a number in actionrefno; the value was left "
                          "unchanged\r\n");
}

TEST(SiteTag, DateTimesAreWrittenTheSameInEveryLocaleAndReadWithEitherSeparator) {
    TSite Site(nullptr, 1);
    Site.SetLastUpdate(39194.75);
    Site.SetLastAttempt(39194.458333333336);
    const std::string Text = TagOf(Site);
    EXPECT_NE(Text.find(" lastupdate=\"39194.75\""), std::string::npos);
    // This value needs 17 significant digits to read back as the same double, while 39194.75 above
    // stays short. Cutting both to 15 digits would change this one.
    EXPECT_NE(Text.find(" lastattempt=\"39194.458333333336\""), std::string::npos);
    // The comma counts as a decimal separator, giving 39194.25, and an exponent is accepted too:
    // 3.9194e4 is 39194.
    Site.ReadFromTagText("<site lastupdate=\"39194,25\" lastattempt=\"3.9194e4\">");
    EXPECT_EQ(Site.LastUpdate(), 39194.25);
    EXPECT_EQ(Site.LastAttempt(), 39194.0);
    // This form packs the moment into digits: 2007, 04, 22, then 11, 00, 00 for the time of day.
    Site.ReadFromTagText("<site lastupdate2=\"20070422110000\">");
    EXPECT_EQ(Site.LastUpdate(), EncodeDateTime(2007, 4, 22, 11, 0, 0, 0));
    // The month is 13. The result is 0 and not the 11 o'clock of the previous reading, because
    // each reading starts from the defaults.
    Site.ReadFromTagText("<site lastupdate2=\"20071322110000\">");
    EXPECT_EQ(Site.LastUpdate(), 0) << "a date that does not exist is ignored";
}

TEST(SiteTag, StartAddressesAndTheLoginAddressReadBackInOrder) {
    TSite Site(nullptr, 1);
    Site.SetStartURL("http://example.test/");
    TStartURL* Login = Site.StartURLs().Add();
    Login->SetURL("http://example.test/login");
    Login->SetPostData("u=me&p=pw");
    Login->SetIsLoginURL(true);
    Site.SetLoginURL("http://example.test/form");
    const std::string Text = TagOf(Site);
    // Gives the position of a part in the text. The leading blank in the parts matters: without
    // it, " url=" would also match inside loginurl or useloginurl.
    const auto At = [&](const std::string& Part) { return Text.find(Part); };
    EXPECT_LT(At(" url=\"http://example.test/\""), At(" url=\"http://example.test/login\""));
    // Post data and the login flag belong to the address they follow, so they must come after the
    // second url and before the site's next attribute. The post data is looked up by name alone
    // because its value is not written in the clear.
    EXPECT_LT(At(" url=\"http://example.test/login\""), At(" postdata="));
    EXPECT_LT(At(" postdata="), At(" isloginurl=Yes"));
    EXPECT_LT(At(" isloginurl=Yes"), At(" sitetype="));
    EXPECT_LT(At(" useloginurl="), At(" loginurl=\"http://example.test/form\""));

    TSite Read(nullptr, 2);
    Read.ReadFromTagText(Text);
    ASSERT_EQ(Read.StartURLs().Count(), 2);
    // The first address must not pick up the flag or the post data of the second.
    EXPECT_FALSE(Read.StartURLs().Items(0)->IsLoginURL());
    EXPECT_EQ(Read.StartURLs().Items(0)->PostData(), "");
    EXPECT_TRUE(Read.StartURLs().Items(1)->IsLoginURL());
    EXPECT_EQ(Read.StartURLs().Items(1)->PostData(), "u=me&p=pw");
    EXPECT_EQ(Read.LoginURL(), "http://example.test/form");
}

TEST(SiteTag, SetsFlagsAndOptionsReadAsStored) {
    TSite Site(nullptr, 1);
    Site.SetFileTypes({TFileTypeGroup::Text, TFileTypeGroup::Others});
    Site.SetUpdDays(TDaySet());
    const std::string Text = TagOf(Site);
    EXPECT_NE(Text.find(" filetypes=\"Text\" filetypes=\"Others\" maxfilesize="),
              std::string::npos);
    // The empty value has to be written because a missing upddays means the default, Monday to
    // Friday. Leaving it out would bring five days back.
    EXPECT_NE(Text.find(" upddays=\"\" "), std::string::npos) << "an empty day set is written";
    // Update days read back as written; a tag without them keeps the default.
    for (const TDaySet Days : {TDaySet(), TDaySet(1 << 8), TDaySet(1 << 2 | 1 << 7)}) {
        TSite Stored(nullptr, 1);
        Stored.SetUpdDays(Days);
        TSite Read(nullptr, 1);
        // Starts from Wednesday, a day in none of the three sets, so a reader that added to the
        // old days would be caught.
        Read.SetUpdDays(TDaySet(1 << 4));
        Read.ReadFromTagText(TagOf(Stored));
        EXPECT_EQ(Read.UpdDays(), Days);
    }
    TSite Older(nullptr, 1);
    Older.ReadFromTagText("<site name=\"Old\">");
    EXPECT_EQ(Older.UpdDays(), TSite(nullptr, 1).UpdDays());

    // One tag gathers the loose forms the reader accepts: names in any case, flags without a
    // value, unknown members, and numbers beyond a byte. Each result is checked below.
    Site.ReadFromTagText("<site filetypes=\"Text\" filetypes=\"Others\" filetypes=\"-Graphics\" "
                         "filetypes=\"-text\" actions=\"update\" actions=\"Nothing\" "
                         "deleteonupdate advancedoptions=\"no\" ignorequery "
                         "upddays=\"2,3,x,8,258\" options=\"NqNrN\" sitetype=\"multipages\" "
                         "action=\"CONTINUESTRIP\" lastaction=\"Later\" login=\"True\" "
                         "httplogin=\"\" storecookies=\"n\" pausedparsing schwhen=\"258\">");
    // A name with a minus in front takes nothing away: "-text" leaves Text in the set, and
    // "-Graphics" adds nothing.
    EXPECT_EQ(Site.FileTypes(), (TFileTypeGroups{TFileTypeGroup::Text, TFileTypeGroup::Others}));
    // "update" is matched without regard to case, and "Nothing", which names no action, is passed
    // over without an error.
    EXPECT_EQ(Site.Actions(), TSiteActions{TSiteAction::Update});
    EXPECT_TRUE(Site.DeleteOnUpdate());
    EXPECT_FALSE(Site.AdvancedOptions());
    EXPECT_TRUE(Site.IgnoreQuery());
    // Monday, Tuesday, Sunday; 258 counts by its low byte, 2.
    EXPECT_EQ(Site.UpdDays(), TDaySet(1 << 2 | 1 << 3 | 1 << 8));
    EXPECT_FALSE(Site.QuickUpdate());
    EXPECT_TRUE(Site.ChangeExtensions());
    EXPECT_TRUE(Site.NoReParse());
    EXPECT_EQ(Site.SiteType(), TSiteType::MultiPages);
    EXPECT_EQ(Site.Action(), TSiteAction::ContinueStrip);
    EXPECT_EQ(Site.LastAction(), TSiteAction::None) << "an unknown name leaves the default";
    EXPECT_TRUE(Site.Login());
    EXPECT_FALSE(Site.HTTPLogin());
    EXPECT_FALSE(Site.StoreCookies());
    // The attribute stands without a value here, and that reads as state 3.
    EXPECT_EQ(Site.PausedState(), 3);
    // 258 is 256 + 2, and its low byte counts, as with the update days.
    EXPECT_EQ(Site.SchWhen(), 2);

    Site.ReadFromTagText("<site advancedoptions=\"yes\" ignorequery=\"no\" refno=\"5\">");
    EXPECT_TRUE(Site.AdvancedOptions());
    EXPECT_FALSE(Site.IgnoreQuery());
    EXPECT_TRUE(Site.WriteOwnFile()) << "a stored site number asks for the site's own file";
}

// No owner means strict reading. A lenient owner excuses unknown attributes, but an unknown web
// action type and a foreign tag remain errors.
TEST(SiteTag, UnknownNamesAreErrorsOnlyWhereTheOwnerReadsStrictly) {
    EXPECT_EQ(ErrorMessage([] { TSite(nullptr, 1).ReadFromTagText("<site colour=\"red\">"); }),
              "Site: Unknown attribute: colour");
    TTestSiteOwner Strict(true);
    EXPECT_EQ(ErrorMessage([&] { TSite(&Strict, 1).ReadFromTagText("<site colour=\"red\">"); }),
              "Site: Unknown attribute: colour");
    TTestSiteOwner Lenient(false);
    TSite Site(&Lenient, 1);
    EXPECT_EQ(ErrorMessage([&] { Site.ReadFromTagText("<site colour=\"red\" name=\"N\">"); }),
              "(no error)");
    // The name comes after the unknown attribute, so this shows that reading went on past it.
    EXPECT_EQ(Site.Name(), "N");
    EXPECT_EQ(ErrorMessage([&] { Site.ReadFromTagText("<site webaction=\"TWAClicker\">"); }),
              "Unknown WebAction type: TWAClicker");
    EXPECT_EQ(ErrorMessage([&] { Site.ReadFromTagText("<site></site><category>"); }),
              "Unknown tag: category");
    EXPECT_EQ(ErrorMessage([&] { Site.ReadFromTagText("<site formlogin=\"x\">"); }), "(no error)");
}

TEST(SiteTag, ASiteFollowingANamedScheduleWritesTheSchedulesPlan) {
    // Declared before the site, which holds a pointer to it, so that it is destroyed after the
    // site.
    TTestSiteOwner Owner;
    TSchedule* Group = Owner.List.Add();
    Group->DateWhen = 3;
    Group->Days = TDaySet(1 << 3 | 1 << 7);
    Group->Date = 12;
    Group->AtTime = 300;
    Group->EveryTime = 30;
    Group->EveryStart = 600;
    Group->EveryFinish = 1440;
    TSite Site(&Owner, 1);
    Site.SetScheduleRefNo(Group->RefNo);
    // The first schedule has number 0, so 0 is a real reference and -1 stands for none. The
    // schwhen to schtime values remain the site's own defaults, while those from updwhen to
    // updeveryfinish are the schedule's: bits 3 and 7 become "3,7".
    EXPECT_NE(TagOf(Site).find(" schedulerefno=\"0\" schwhen=\"0\" schday=\"0\" schdate=\"1\" "
                               "schtime=\"1380\" updwhen=\"3\" upddays=\"3,7\" upddate=\"12\" "
                               "updtime=\"300\" updeverytime=\"30\" updeverystart=\"600\" "
                               "updeveryfinish=\"1440\" "),
              std::string::npos);
}

TEST(SiteTag, OlderClearPostDataAndStoredPasswordsAreRead) {
    TSite Site(nullptr, 1);
    Site.SetPassword("pw \"1\"");
    TSite Read(nullptr, 2);
    Read.ReadFromTagText(TagOf(Site));
    EXPECT_EQ(Read.Password(), "pw \"1\"");
    // Post data without the marker of the protected form is taken as it stands, with its bare
    // ampersand.
    Read.ReadFromTagText("<site url=\"http://a.test/\" postdata=\"u=me&p=pw\">");
    EXPECT_EQ(Read.StartURLs().Items(0)->PostData(), "u=me&p=pw");
}

} // namespace
