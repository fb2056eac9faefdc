/*
 * Checks the options dialog against the global options it edits: Load brings the globals into the
 * widgets, Apply checks the entries and writes them back, and accept, reject and Execute wrap this
 * for the user. A test sets globals, loads, changes widgets and then compares the globals again.
 * The globals and the dial-up object outlive a test, so the fixture sets both up each time. Where
 * the tray matters, TrayAvailable is replaced before Load, so that the outcome doesn't hang on the
 * desktop the tests run on.
 */
#include "ui/dialogs/Options.h"
#include "foundation/GlobalOptions.h"
#include "platform/DialUp.h"
#include "sites/UserAgent.h"
#include "tests/ui/RecordedMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two fixed entries in place of the machine's own. Their order counts: the tests pick index 0 to
// get "Home" and expect the same entry when the stored one is gone.
class TListedDialUp : public platform::DialUp {
public:
    std::vector<std::string> Entries() override { return {"Home", "Office"}; }
    std::vector<std::string> OpenConnections() override { return {}; }
};

class OptionsTest : public testing::Test {
protected:
    OptionsTest() {
        // Set before any dialog is made, since the dialog lists these entries.
        platform::SetDialUp(std::make_unique<TListedDialUp>());
        SetGlobalDefaults();
    }
    // Takes the fake out again so that later tests in the same process don't meet it.
    ~OptionsTest() override { platform::SetDialUp(nullptr); }

    // Stands in for real message boxes; a test reads the texts from Shown.
    testsupport::TRecordedMessages Boxes;
};

// One round trip for the whole dialog. Options whose widgets stay untouched must come back as they
// were, such as 12 for Paralel, while changed ones must take the new value, such as Retries from 7
// to 3.
TEST_F(OptionsTest, EveryOptionComesInAndGoesBack) {
    ::Retries = 7;
    ::TimeOut = 45;
    ::Paralel = 12;
    ::Disconnect = true;
    ::UseProxy = false;
    ::ProxyName = "proxy.example";
    ::ProxyPort = "3128";
    ::ProxyUsername = "pat";
    ::Key = "se\"cret";
    ::UseDialup = false;
    ::Connection = "Office";
    ::SilentConnect = true;
    ::SocksAuthenticate = true;
    ::SocksServer = "socks.example";
    ::SocksPort = "1080";
    ::SocksUserCode = "sam";
    ::SocksPassword = "pw";
    ::SocksLevel = "4A";
    ::DefaultRoot = "/srv/copies/";
    ::DefaultRange = 1;
    ::DefaultSpeed = 2;
    ::Clipboard = true;
    ::DialProtection = 1;
    ::Usebrowser = false;
    ::HomeToRoot = true;
    ::ShowImages = true;
    ::NavigateBrowserOnly = true;
    ::SchMaxTime = -180;
    ::SchMaxAllFiles = 500;
    ::SchMaxSiteFiles = 0;
    ::SchManStart = 1;
    ::SchDisconnect = true;
    ::SchClose = false;
    ::schShutDown = true;
    ::Recycle = true;
    ::Notify = true;
    ::Referer = 3;
    ::CustomReferer = "MyAgent/1.0";
    ::ShowInTray = true;
    ::ShowDeals = true;

    TOptions Options(Boxes);
    Options.TrayAvailable = [] { return true; };
    Options.Load();
    EXPECT_EQ(Options.Retries()->value(), 7);
    EXPECT_EQ(Options.TimeOut()->value(), 45);
    EXPECT_EQ(Options.Parallel()->value(), 12);
    // The quote mark in the password would reveal any escaping or trimming on the way in, and
    // again on the way back after Apply.
    EXPECT_EQ(Options.ProxyPassword()->text(), QStringLiteral("se\"cret"));
    EXPECT_EQ(Options.ProxyPassword()->echoMode(), QLineEdit::Password);
    // Enabling rules follow the boxes.
    EXPECT_FALSE(Options.ProxyName()->isEnabled());
    // The dial-up and browser switches were stored off, which greys the fields under them even
    // where, as with Disconnect and HomeToRoot, the option itself is stored as true.
    EXPECT_FALSE(Options.PhoneBook()->isEnabled());
    EXPECT_FALSE(Options.Disconnect()->isEnabled());
    EXPECT_FALSE(Options.HomeToRoot()->isEnabled());
    // Ticked after Load, so the dependent fields must react to the boxes themselves.
    Options.UseProxy()->setChecked(true);
    Options.UseDialUp()->setChecked(true);
    Options.UseBrowser()->setChecked(true);
    EXPECT_TRUE(Options.ProxyPort()->isEnabled());
    EXPECT_TRUE(Options.Silent()->isEnabled());
    EXPECT_TRUE(Options.ShowImages()->isEnabled());
    // The dial-up entries, the stored one selected.
    ASSERT_EQ(Options.PhoneBook()->count(), 2);
    EXPECT_EQ(Options.PhoneBook()->currentText(), QStringLiteral("Office"));
    EXPECT_EQ(Options.SocksLevel()->currentText(), QStringLiteral("4A"));
    EXPECT_TRUE(Options.SinglePage()->isChecked());
    EXPECT_TRUE(Options.TextOnly()->isChecked());
    EXPECT_TRUE(Options.FilesBox()->isHidden());
    // Levels 1 and 2 show as "When page loads".
    EXPECT_TRUE(Options.DialPageLoad()->isChecked());
    // A switched-off limit shows its magnitude, unticked.
    EXPECT_EQ(Options.SchMaxTime()->value(), 180);
    EXPECT_FALSE(Options.SchDoMaxTime()->isChecked());
    EXPECT_EQ(Options.SchMaxAllFiles()->value(), 500);
    EXPECT_TRUE(Options.SchDoMaxAllFiles()->isChecked());
    EXPECT_TRUE(Options.SchManPrompt()->isChecked());
    // The page of queued sites is there to be used (what happens after
    // planned downloads is set on it); the deals are greyed.
    EXPECT_TRUE(Options.PageControl1()->isTabVisible(
        Options.PageControl1()->indexOf(Options.QueuedSitesPage())));
    EXPECT_FALSE(Options.ShowDeals()->isEnabled());
    EXPECT_TRUE(Options.RefererCustom()->isChecked());
    EXPECT_EQ(Options.RefererText()->text(), QStringLiteral("MyAgent/1.0"));
    EXPECT_TRUE(Options.RefererText()->isEnabled());
    EXPECT_EQ(Options.RefererSiteloom()->text(), QStringLiteral("Quillfen"));

    // Changes: the Firefox agent fills and greys the text; ticking the
    // limit stores it positive.
    Options.RefererFirefox()->click();
    EXPECT_FALSE(Options.RefererText()->isEnabled());
    // The expected text comes from GetUserAgent, so a new agent wording doesn't break the test; 2
    // is also the value Referer gets below.
    EXPECT_EQ(Options.RefererText()->text().toStdString(), GetUserAgent(2, {}));
    Options.SchDoMaxTime()->setChecked(true);
    Options.SchDoMaxAllFiles()->setChecked(false);
    Options.PhoneBook()->setCurrentIndex(0);
    // The level is stored as the text of the entry, not its index: index 2 writes "5".
    Options.SocksLevel()->setCurrentIndex(2);
    Options.WholeSite()->setChecked(true);
    Options.Retries()->setValue(3);
    ASSERT_TRUE(Options.Apply());
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_EQ(::Retries, 3);
    EXPECT_EQ(::Paralel, 12);
    EXPECT_TRUE(::UseProxy);
    EXPECT_EQ(::Key, "se\"cret");
    EXPECT_TRUE(::UseDialup);
    EXPECT_EQ(::Connection, "Home");
    EXPECT_EQ(::SocksLevel, "5");
    EXPECT_EQ(::SocksPassword, "pw");
    EXPECT_EQ(::DefaultRange, 0);
    EXPECT_EQ(::DefaultSpeed, 2);
    // Loaded as 1, which shares its button with 2 and 3; the button writes 3, so the lower levels
    // are not kept.
    EXPECT_EQ(::DialProtection.load(), 3);
    EXPECT_TRUE(::Usebrowser);
    // The sign carries the tick and the magnitude the number. Ticking turns -180 into 180,
    // unticking turns 500 into -500 so that the number survives, and 0 has no sign to change.
    EXPECT_EQ(::SchMaxTime, 180);
    EXPECT_EQ(::SchMaxAllFiles, -500);
    EXPECT_EQ(::SchMaxSiteFiles, 0);
    EXPECT_EQ(::SchManStart, 1);
    EXPECT_TRUE(::schShutDown);
    EXPECT_FALSE(::SchClose);
    EXPECT_EQ(::Referer, 2);
    // The text field is what gets stored, so the agent picked last replaces the earlier
    // "MyAgent/1.0".
    EXPECT_EQ(::CustomReferer, GetUserAgent(2, {}));
    EXPECT_TRUE(::ShowInTray);
    EXPECT_TRUE(::NavigateBrowserOnly);

    // The other dial levels and agents, and an entry no longer listed.
    struct Level {
        // Stored goes in before Load, Shown is the button that must then be ticked, and Written is
        // what Apply leaves. They differ only for 2, which comes back as 3.
        int Stored;
        QRadioButton* Shown;
        int Written;
    };
    for (const Level& L : {Level{0, Options.DialNone(), 0}, Level{2, Options.DialPageLoad(), 3},
                           Level{4, Options.DialLink(), 4}}) {
        ::DialProtection = L.Stored;
        ::Referer = 0;
        ::Connection = "Gone";
        // The same dialog is loaded again each round, so Load must replace the buttons and texts
        // left by the round before.
        Options.Load();
        EXPECT_TRUE(L.Shown->isChecked()) << L.Stored;
        // "Gone" is not among the entries, so the selection falls to the first one.
        EXPECT_EQ(Options.PhoneBook()->currentText(), QStringLiteral("Home"));
        EXPECT_FALSE(Options.RefererText()->isEnabled());
        ASSERT_TRUE(Options.Apply());
        EXPECT_EQ(::DialProtection.load(), L.Written);
        EXPECT_EQ(::CustomReferer, GetUserAgent(0, {}));
    }
}

// Without a tray, Apply must not take the option from the box. Both stored values are tried, so
// neither a tick nor a cleared box can slip through.
TEST_F(OptionsTest, WithoutATrayTheTrayOptionIsGreyedWithANoteAndKept) {
    for (const bool Stored : {true, false}) {
        ::ShowInTray = Stored;
        TOptions Options(Boxes);
        Options.TrayAvailable = [] { return false; };
        Options.Load();
        EXPECT_FALSE(Options.ShowInTray()->isEnabled());
        // isHidden is asked because the dialog is never shown here; isVisible would be false for
        // its children in either case.
        EXPECT_FALSE(Options.TrayNote()->isHidden());
        EXPECT_FALSE(Options.TrayNote()->text().isEmpty());
        // Code can still change a greyed box, which makes it disagree with the stored value before
        // Apply.
        Options.ShowInTray()->setChecked(!Stored);
        ASSERT_TRUE(Options.Apply());
        EXPECT_EQ(::ShowInTray, Stored);
    }
    TOptions Options(Boxes);
    Options.TrayAvailable = [] { return true; };
    Options.Load();
    EXPECT_TRUE(Options.ShowInTray()->isEnabled());
    EXPECT_TRUE(Options.TrayNote()->isHidden());
}

// An empty port passes only while its proxy box is off or its SOCKS server is empty. Text that
// isn't a number from 1 to 65535 is refused even when unused: "80a" fails with the proxy off, and
// "70000" fails without a server.
TEST_F(OptionsTest, PortsMustBeOneTo65535AndMayBeEmptyOnlyWhileUnused) {
    const std::string Proxy = "Proxy port doesn't contain a valid number";
    const std::string Socks = "SOCKS port doesn't contain a valid number";
    struct Case {
        bool UseProxy;
        const char* ProxyPort;
        const char* SocksServer;
        const char* SocksPort;
        std::string Error; // empty: accepted
    };
    // The accepted rows hold both ends of the range, 1 and 65535; 0 and 65536 lie just outside. A
    // leading blank or a sign is refused too.
    const Case Cases[] = {
        {true, "8080", "", "", ""},
        {true, "1", "socks", "65535", ""},
        {false, "", "", "", ""},
        {true, "", "", "", Proxy},
        {true, "80a", "", "", Proxy},
        {false, "80a", "", "", Proxy},
        {true, "-1", "", "", Proxy},
        {true, "0", "", "", Proxy},
        {true, "65536", "", "", Proxy},
        {true, "99999", "", "", Proxy},
        {true, " 80", "", "", Proxy},
        {true, "8080", "socks", "", Socks},
        {true, "8080", "socks", "10x80", Socks},
        {true, "8080", "", "70000", Socks},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.ProxyPort) + " / " + C.SocksPort);
        ::ProxyPort = "old";
        ::Retries = 1;
        // Boxes serves all rounds, and the comparison below expects exactly one message.
        Boxes.Shown.clear();
        TOptions Options(Boxes);
        Options.Load();
        // Accepted rounds write to the globals and nothing resets them between rounds, so each
        // round sets all four entries itself.
        Options.UseProxy()->setChecked(C.UseProxy);
        Options.ProxyPort()->setText(QString::fromLatin1(C.ProxyPort));
        Options.SocksServer()->setText(QString::fromLatin1(C.SocksServer));
        Options.SocksPort()->setText(QString::fromLatin1(C.SocksPort));
        // A valid change beside the port. If the port is refused, Retries must stay 1, which shows
        // that nothing is written before all checks have passed.
        Options.Retries()->setValue(9);
        // Must be visible first, or a refused accept could not be told from a closed dialog.
        Options.show();
        Options.accept();
        if (C.Error.empty()) {
            EXPECT_TRUE(Boxes.Shown.empty());
            EXPECT_EQ(Options.result(), QDialog::Accepted);
            EXPECT_EQ(::ProxyPort, C.ProxyPort);
            EXPECT_EQ(::Retries, 9);
        } else {
            EXPECT_EQ(Boxes.Shown, std::vector<std::string>{C.Error});
            // Nothing written; the dialog stays open with the entries.
            EXPECT_TRUE(Options.isVisible());
            EXPECT_EQ(::ProxyPort, "old");
            EXPECT_EQ(::Retries, 1);
            EXPECT_EQ(Options.ProxyPort()->text(), QString::fromLatin1(C.ProxyPort));
        }
    }
}

TEST_F(OptionsTest, ExecuteOpensOnTheConnectionPageAndCancelWritesNothing) {
    ::Retries = 4;
    TOptions Options(Boxes);
    // Any page but the first, so that finding page 0 later proves Execute went back to it.
    Options.PageControl1()->setCurrentIndex(3);
    // Execute blocks until the dialog closes, so the user's part is queued beforehand and runs
    // inside its event loop.
    QTimer::singleShot(0, &Options, [&Options] {
        EXPECT_EQ(Options.PageControl1()->currentIndex(), 0);
        EXPECT_EQ(Options.Retries()->value(), 4);
        Options.Retries()->setValue(8);
        Options.reject();
    });
    EXPECT_FALSE(Options.Execute());
    EXPECT_EQ(::Retries, 4);
    // The cancelled dialog is used again; this time the same change is accepted and must be
    // written.
    QTimer::singleShot(0, &Options, [&Options] {
        Options.Retries()->setValue(8);
        Options.accept();
    });
    EXPECT_TRUE(Options.Execute());
    EXPECT_EQ(::Retries, 8);
}

// The user reaches every page by Ctrl+Tab, the page of queued sites among
// them, and turns off closing the program after planned downloads there.
TEST_F(OptionsTest, KeysReachEveryPageAndClosingAfterPlannedDownloadsCanBeTurnedOff) {
    ::SchClose = true;
    TOptions Options(Boxes);
    Options.Load();
    Options.show();
    Options.activateWindow();
    // Qt gives the focus only to widgets of the active window, and the keys below go to the
    // focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Options));
    // Starts inside a page, so the key must find its way up to the tabs.
    Options.Retries()->setFocus();
    QTabWidget* Pages = Options.PageControl1();
    // Begins with the open page and adds one per press. Six pages give seven names, the last being
    // the first again, which proves the wrap-around.
    QStringList Visited{Pages->tabText(Pages->currentIndex())};
    for (int Press = 0; Press < Pages->count(); ++Press) {
        // Asked before each press, because changing the page can move the focus or leave none.
        QWidget* Focus = QApplication::focusWidget();
        QTest::keyClick(Focus != nullptr ? Focus : Pages, Qt::Key_Tab, Qt::ControlModifier);
        Visited << Pages->tabText(Pages->currentIndex());
    }
    EXPECT_EQ(Visited, QStringList({"Connection", "Firewall", "New Site", "Browsing",
                                    "Queued Sites", "General", "Connection"}));
    Pages->setCurrentWidget(Options.QueuedSitesPage());
    ASSERT_TRUE(Options.SchClose()->isVisible());
    EXPECT_TRUE(Options.SchClose()->isChecked());
    // On its box, at the left end.
    QTest::mouseClick(Options.SchClose(), Qt::LeftButton, {},
                      QPoint(8, Options.SchClose()->height() / 2));
    ASSERT_TRUE(Options.Apply());
    EXPECT_FALSE(::SchClose);
}

} // namespace
