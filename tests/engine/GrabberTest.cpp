/*
 * Checks how the address shown in a running browser is found, asked for and handed out through
 * commands, with no real browser involved. A TBrowsers holds the scripted windows and replies, and
 * each TTestSource made from it reads them and logs its requests there. TGrabber is tested alone
 * first; the GrabberCommands tests then put a TGrabberManager on a TCommandManager and speak to it
 * by command name. Since the sources only refer to the TBrowsers, a test can change windows and
 * replies between two grabs.
 */
#include "engine/Grabber.h"
#include "engine/GrabberCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The windows and the answers of the browsers a test sets up; the sources
// made from it record what they were asked.
struct TBrowsers {
    bool Available = true;
    std::vector<TTopLevelWindow> Windows;
    std::map<std::string, std::string> Replies; // by service
    std::vector<std::string> Requests;

    std::unique_ptr<TBrowserAddressSource> Source();
};

class TTestSource : public TBrowserAddressSource {
public:
    explicit TTestSource(TBrowsers& Browsers) : FBrowsers(Browsers) {}
    bool Available() const override { return FBrowsers.Available; }
    std::vector<TTopLevelWindow> TopLevelWindows() override { return FBrowsers.Windows; }
    std::optional<std::string> Request(std::string_view Service, std::string_view Topic,
                                       std::string_view Item, int TimeoutMs) override {
        // The request is logged before the lookup, so one that gets no reply still counts.
        FBrowsers.Requests.push_back(std::string(Service) + " " + std::string(Topic) + " " +
                                     std::string(Item) + " " + std::to_string(TimeoutMs));
        const auto reply = FBrowsers.Replies.find(std::string(Service));
        if (reply == FBrowsers.Replies.end()) {
            return std::nullopt;
        }
        return reply->second;
    }

private:
    // Not owned: the TBrowsers has to outlive every source made from it.
    TBrowsers& FBrowsers;
};

std::unique_ptr<TBrowserAddressSource> TBrowsers::Source() {
    return std::make_unique<TTestSource>(*this);
}

const TTopLevelWindow Explorer{"Example - Windows Internet Explorer", "IEFrame"};
const TTopLevelWindow Firefox{"Example - Mozilla Firefox", "MozillaWindowClass"};
const TTopLevelWindow Editor{"notes.txt - Editor", "Notepad"};

// Windows are tried in their order and the first one that is a known browser decides, so the
// editor in front is passed over. A title naming two browsers counts as Netscape here. At the
// title limit, 193 filler characters plus the 7 of Firefox make exactly 200 and are still found.
TEST(Grabber, AsksTheFirstBrowserInWindowOrder) {
    const struct {
        std::vector<TTopLevelWindow> Windows;
        TBrowserKind Kind;
        const char* Request;
    } cases[] = {
        {{}, TBrowserKind::None, nullptr},
        {{Editor}, TBrowserKind::None, nullptr},
        {{Editor, Explorer, Firefox},
         TBrowserKind::InternetExplorer,
         "IExplore WWW_GetWindowInfo 0xFFFFFFFF 1000"},
        {{Firefox, Explorer}, TBrowserKind::Firefox, "Firefox WWW_GetWindowInfo 0xFFFFFFFF 1000"},
        {{{"Netscape and Firefox", "x"}}, TBrowserKind::Netscape, "NETSCAPE"},
        {{{"NETTEST", "x"}}, TBrowserKind::NetTest, "NetTest"},
        {{{"Opera", "x"}}, TBrowserKind::Opera, "Opera"},
        // The class name decides for Internet Explorer, not the title.
        {{{"ieframe", "x"}}, TBrowserKind::None, nullptr},
        // Only the first 200 characters of a title are looked at.
        {{{std::string(200, 'x') + "firefox", "x"}}, TBrowserKind::None, nullptr},
        {{{std::string(193, 'x') + "Firefox", "x"}}, TBrowserKind::Firefox, "Firefox"},
    };
    for (const auto& c : cases) {
        TBrowsers browsers;
        browsers.Windows = c.Windows;
        // Only two services have a reply. For the other browsers the kind and the logged request
        // are checked, and both must be there even though no address comes back.
        browsers.Replies = {{"IExplore", "\"http://ie.example/\",\"IE\",\"\""},
                            {"Firefox", "\"http://fx.example/\",\"Fx\",\"\""}};
        TGrabber grabber(browsers.Source());
        const std::string url = grabber.GetBrowserURL();
        EXPECT_EQ(grabber.BrowserKind(), c.Kind);
        if (c.Request == nullptr) {
            EXPECT_TRUE(browsers.Requests.empty());
            EXPECT_EQ(url, "");
        } else {
            ASSERT_EQ(browsers.Requests.size(), 1u);
            // Searching backwards from position 0 makes this a test for a prefix, so a row may
            // give the service name alone or the whole request with its time-out.
            EXPECT_EQ(browsers.Requests[0].rfind(c.Request, 0), 0u) << browsers.Requests[0];
        }
    }
}

TEST(Grabber, ReadsTheAddressFromTheReply) {
    using namespace std::string_view_literals;
    // A leading quote is skipped and the field then runs to the next quote, a zero byte or the
    // end. The sv suffix keeps the zero byte and what follows it inside the view; without it the
    // view would end there and the row would prove nothing.
    const struct {
        std::string_view Reply;
        const char* Address;
    } cases[] = {
        {"\"page.html\",\"Title\",\"\"", "page.html"},
        {"abc", "abc"},
        {"\"\",\"Title\"", ""},
        {"\"unterminated", "unterminated"},
        {"abc\"def", "abc"},
        {"http://a.example/\0\"junk"sv, "http://a.example/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TGrabber::FirstReplyField(c.Reply), c.Address) << c.Reply;
    }
    TBrowsers browsers;
    browsers.Windows = {Firefox};
    browsers.Replies = {{"Firefox", "\"page.html\",\"Title\",\"\""}};
    EXPECT_EQ(TGrabber(browsers.Source()).GetBrowserURL(), "page.html");
}

TEST(Grabber, NoExchangeOrNoAnswerGivesNoAddress) {
    TBrowsers browsers;
    browsers.Windows = {Firefox};
    // A browser that does not answer.
    EXPECT_EQ(TGrabber(browsers.Source()).GetBrowserURL(), "");
    EXPECT_EQ(browsers.Requests.size(), 1u);
    // No exchange at all: nothing is asked.
    browsers.Available = false;
    browsers.Replies = {{"Firefox", "page.html"}};
    EXPECT_EQ(TGrabber(browsers.Source()).GetBrowserURL(), "");
    // The log is shared by both grabbers, so a count still at 1 means the second one asked nothing
    // although a reply was ready.
    EXPECT_EQ(browsers.Requests.size(), 1u);
    // This desktop has no exchange.
    EXPECT_FALSE(DesktopBrowserAddressSource()->Available());
    EXPECT_EQ(TGrabber(DesktopBrowserAddressSource()).GetBrowserURL(), "");
}

class GrabberCommands : public ::testing::Test {
protected:
    GrabberCommands() {
        // Messages of the manager are collected here, which lets a test tell a command without a
        // handler from one that answered with nothing.
        Manager.OnShowMessage = [this](const std::string& Text) { Shown.push_back(Text); };
    }

    std::string Ask(const std::string& Name) {
        TCommand command(Name);
        std::string result;
        Manager.Execute(command, result);
        return result;
    }

    TBrowsers Browsers;
    TCommandManager Manager;
    std::vector<std::string> Shown;
};

TEST_F(GrabberCommands, GrabOnceThenAnswerFromTheGrab) {
    // Declared after the fixture's Manager and therefore destroyed before it, which lets the
    // handler be removed from a manager that still exists.
    TGrabberManager grabber(Manager, [this] { return Browsers.Source(); });
    EXPECT_EQ(Ask("havebrowser"), "F");
    EXPECT_EQ(Ask("grabberpath"), "");

    Browsers.Windows = {Firefox};
    Browsers.Replies = {{"Firefox", "\"http://a.example/?x=1&y=\"2\""}};
    // The reply starts with a quote, so the address ends at the quote before the 2. The command's
    // answer has its ampersand escaped, while GrabbedURL below gives the plain address.
    EXPECT_EQ(Ask("grabbrowser"), "http://a.example/?x=1&amp;y=");
    EXPECT_EQ(grabber.GrabbedURL(), "http://a.example/?x=1&y=");
    EXPECT_EQ(Ask("havebrowser"), "T");
    EXPECT_EQ(Ask("grabberpath"), "http://a.example/?x=1&amp;y=");
    // The questions after the grab were answered from the stored address, without another request.
    EXPECT_EQ(Browsers.Requests.size(), 1u);

    // A grab that finds no browser clears the address.
    Browsers.Windows.clear();
    EXPECT_EQ(Ask("grabbrowser"), "");
    EXPECT_EQ(Ask("havebrowser"), "F");
    EXPECT_EQ(Ask("grabberpath"), "");
    EXPECT_EQ(Ask("listcommands"), "");
    EXPECT_TRUE(Shown.empty());
    // Other commands are left to other handlers.
    Ask("addsite");
    EXPECT_EQ(Shown, (std::vector<std::string>{"No handler found for command 'addsite'"}));
}

TEST_F(GrabberCommands, AnswersEscapeTheBrowsersText) {
    TGrabberManager grabber(Manager, [this] { return Browsers.Source(); });
    Browsers.Windows = {Explorer};
    // With no leading quote the field still ends at the first quote, so the script behind it never
    // becomes part of the address.
    Browsers.Replies = {{"IExplore", "http://a.example/\"><script>x</script>"}};
    EXPECT_EQ(Ask("grabbrowser"), "http://a.example/");
    // Without any quote the whole reply is the address. It is treated as plain text, so an entity
    // already in it is escaped once more.
    Browsers.Replies = {{"IExplore", "http://a.example/<b>&amp;"}};
    Ask("grabbrowser");
    EXPECT_EQ(Ask("grabberpath"), "http://a.example/&lt;b&gt;&amp;amp;");
}

TEST_F(GrabberCommands, TheHandlerLeavesWithTheManager) {
    {
        TGrabberManager grabber(Manager, [this] { return Browsers.Source(); });
        EXPECT_EQ(Manager.HandlerCount(), 1);
    }
    EXPECT_EQ(Manager.HandlerCount(), 0);
    // The process-wide one answers through the process-wide manager.
    EXPECT_EQ(&GrabberManager(), &GrabberManager());
    TCommand command("havebrowser");
    std::string answer;
    CommandManager().Execute(command, answer);
    // An F, unlike an empty answer, shows that a handler was found and that nothing has been
    // grabbed in it.
    EXPECT_EQ(answer, "F");
}

} // namespace
