/*
 * Checks how a command address is split into a name and parameters, and how a manager passes
 * commands to its handlers. Parsing is tested by turning the resulting command back into one line
 * of text and comparing that. Dispatch is tested with recorder objects that log each call to a
 * shared list, while the fixture collects the messages the manager would show. The last part
 * covers the rule that decides whether a link on a page may run a command, which depends on the
 * link, the page and the frame.
 */
#include "foundation/CmdMgr.h"

#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The command as one text: its name, then each parameter as
// name=value, with the quote character when one was recorded.
std::string Describe(const TCommand& Command) {
    std::string text = Command.Name();
    for (const auto& attr : Command.List()) {
        text += " " + attr->Name() + "=";
        // Only the opening quote is added, outside the brackets, so a='1' becomes a='[1] while an
        // encoded quote that belongs to the value shows inside them, as in a=['1'].
        if (attr->QuoteChar() != '\0') {
            text += attr->QuoteChar();
        }
        text += "[" + attr->Value().AsString() + "]";
    }
    return text;
}

std::string Read(const std::string& Address, bool Decode) {
    TCommand command;
    command.ReadURL(Address, Decode);
    return Describe(command);
}

TEST(CommandURL, ReadsNameAndParameters) {
    // The rows pair similar addresses to pin down the split. A plain & separates siteid=12 from
    // tab=files, yet the text after url= is kept whole with its own ? and &. Names come out in
    // lower case, while a + stays a +.
    const struct {
        const char* Address;
        bool Decode;
        const char* Expected;
    } cases[] = {
        {"app://addsite/", true, "addsite"},
        {"app://addsite", false, "addsite"},
        {"app://viewsite?siteid=12&tab=files", true, "viewsite siteid=[12] tab=[files]"},
        {"app://addsite?url=page.html?b=1&c=2", true, "addsite url=[page.html?b=1&c=2]"},
        {"app://x?a='1&2'&b=3", true, "x a='[1&2] b=[3]"},
        {"app://x?a=\"1&2\"", true, "x a=\"[1&2]"},
        {"app://x%3Fa=1", false, "x a=[1]"},
        {"app://x%3Fa=1", true, "x a=[1]"},
        {"app://x%3fa=1", true, "x a=[1]"},
        // Decoding follows the split: encoded separators are data.
        {"app://x?a=1%262&b=%3D%22q%22", true, "x a=[1&2] b=[=\"q\"]"},
        {"app://x?a=%271%27", true, "x a=[\'1\']"},
        {"app://x?a=1%262", false, "x a=[1%262]"},
        {"app://addsite/?url=http%3A%2F%2Fexample.com%2Fa%3Fb%3D1%26c%3D2", true,
         "addsite url=[http://example.com/a?b=1&c=2]"},
        {"app://x?A=1&Id=2", true, "x a=[1] id=[2]"},
        {"APP://Show?x=1", true, "show x=[1]"},
        {"app://x?a=1+2", true, "x a=[1+2]"},
        {"app://x?a=1&", true, "x a=[1]"},
        {"app://x?a='", true, "x a=[']"},
        {"app://x?a=&b=2", true, "x a=[] b=[2]"},
        {"app://show%20me?a=1", true, "show me a=[1]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.Address, c.Decode), c.Expected) << c.Address;
    }
}

TEST(CommandURL, ReportsMalformedParameters) {
    // After a closing quote only & or the end may follow, so both a='1'b and a second double quote
    // after "1" give the separator error.
    const struct {
        const char* Address;
        const char* Error;
    } cases[] = {
        {"app://x?a='1'b", "Attributes must be separated by & character"},
        {"app://x?a='1", "Unterminated string"},
        {"app://x?a", "Attribute must have a value"},
        {"app://x?a=1&b", "Attribute must have a value"},
        {"app://x?a=\"1\"\"", "Attributes must be separated by & character"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testsupport::ErrorMessage([&] { Read(c.Address, true); }), c.Error) << c.Address;
    }
}

TEST(CommandURL, RepeatedParameterLooksUpTheLast) {
    TCommand command;
    command.ReadURL("app://x?a=1&a=2", true);
    // Both parameters are kept in the command; only the lookup by name prefers the later one.
    ASSERT_EQ(command.Count(), 2);
    EXPECT_EQ(command.FindAttr("a")->Value().AsString(), "2");
}

// A handler object that records what it was asked and answers one command.
struct TRecorder {
    std::string Id;
    std::string Answers;
    // Shared by the recorders of a test, so one list shows the order of calls across objects.
    std::vector<std::string>* Calls;
    bool Raise = false;

    void Handle(TCommandManager&, TCommand& Command, bool& Handled, std::string& Result) {
        Calls->push_back(Id + ":" + Command.Name());
        // Claims the command and sets an answer before throwing, so a test can tell whether the
        // manager discards what a failed handler left behind.
        if (Raise) {
            Handled = true;
            Result = "partial";
            throw std::runtime_error("broken " + Id);
        }
        if (Command.Name() == Answers) {
            Handled = true;
            Result = Id;
        }
    }
    // Leaves the handled flag alone, so the manager goes on to the next handler after this call.
    void Other(TCommandManager&, TCommand&, bool&, std::string&) {
        Calls->push_back(Id + ":other");
    }
};

class CommandDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        Manager.OnShowMessage = [this](const std::string& Text) { Shown.push_back(Text); };
    }

    std::string Run(const std::string& Name) {
        TCommand command(Name);
        // Starts with leftover text so that an empty return value proves the manager cleared it.
        std::string result = "old";
        Manager.Execute(command, result);
        return result;
    }

    TCommandManager Manager;
    std::vector<std::string> Calls;
    std::vector<std::string> Shown;
};

TEST_F(CommandDispatch, AsksNewestFirstUntilOneHandles) {
    TRecorder a{"a", "x", &Calls};
    TRecorder b{"b", "y", &Calls};
    Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&a));
    Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&b));
    EXPECT_EQ(Run("x"), "a");
    EXPECT_EQ(Run("y"), "b");
    // Handler b is asked first for x and declines, so a follows. It takes y itself, so a is not
    // asked again.
    EXPECT_EQ(Calls, (std::vector<std::string>{"b:x", "a:x", "b:y"}));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(CommandDispatch, HandlerIdentityIsObjectAndMethod) {
    TRecorder a{"a", "x", &Calls};
    TRecorder b{"b", "x", &Calls};
    const auto handleA = TCommandRequestEvent::Of<&TRecorder::Handle>(&a);
    Manager.AddHandler(handleA);
    Manager.AddHandler(handleA);
    Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&b));
    Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Other>(&a));
    // Four calls add three handlers, because the repeated pair of object and method is not added
    // twice.
    EXPECT_EQ(Manager.HandlerCount(), 3);

    // Removing a's method leaves b's handler of the same method and a's other.
    Manager.RemoveHandler(handleA);
    EXPECT_EQ(Manager.HandlerCount(), 2);
    EXPECT_EQ(Run("x"), "b");
    // The second method of a was added last, so it is asked first; it logs the call without
    // handling it, and b answers.
    EXPECT_EQ(Calls, (std::vector<std::string>{"a:other", "b:x"}));
    // Removing a handler that is not there changes nothing.
    Manager.RemoveHandler(handleA);
    EXPECT_EQ(Manager.HandlerCount(), 2);
}

TEST_F(CommandDispatch, RemovalKeepsTheOrderOfTheOthers) {
    TRecorder a{"a", "x", &Calls};
    TRecorder b{"b", "x", &Calls};
    TRecorder c{"c", "x", &Calls};
    for (TRecorder* r : {&a, &b, &c}) {
        Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(r));
    }
    Manager.RemoveHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&a));
    // With a gone, the order must still be b, c with c as the newest. Filling the gap with the
    // last handler would give c, b and let b answer.
    EXPECT_EQ(Run("x"), "c");
}

TEST_F(CommandDispatch, ReportsOnlyWhenNobodyHandled) {
    TRecorder older{"older", "x", &Calls};
    TRecorder broken{"broken", "", &Calls, true};
    Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&older));
    Manager.AddHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&broken));

    // The raising handler is skipped and the older one answers: no message.
    EXPECT_EQ(Run("x"), "older");
    EXPECT_TRUE(Shown.empty());

    // Nobody else handles it: the error is shown and the answer is empty.
    EXPECT_EQ(Run("y"), "");
    // The handler had already set its flag and the text "partial", yet the command counts as
    // unhandled. The message joins the command name, y, and the text of the exception, "broken
    // broken".
    EXPECT_EQ(Shown, (std::vector<std::string>{"Error handling command: y: broken broken"}));

    Manager.RemoveHandler(TCommandRequestEvent::Of<&TRecorder::Handle>(&broken));
    Shown.clear();
    Run("nothing");
    EXPECT_EQ(Shown, (std::vector<std::string>{"No handler found for command 'nothing'"}));
}

TEST_F(CommandDispatch, ExecuteURLDispatchesTheDecodedCommand) {
    struct TCapture {
        std::string Seen;
        void Handle(TCommandManager&, TCommand& Command, bool& Handled, std::string&) {
            Seen = Describe(Command);
            Handled = true;
        }
    } capture;
    Manager.AddHandler(TCommandRequestEvent::Of<&TCapture::Handle>(&capture));
    Manager.ExecuteCommand("app://addsite/%3Furl=http%3A%2F%2Fa.example%2F%3Fq%3D1%26r%3D2");
    // The encoded ? after the slash still separates name from parameters, while the encoded &
    // inside the value is decoded after the split and so does not start a parameter r.
    EXPECT_EQ(capture.Seen, "addsite url=[http://a.example/?q=1&r=2]");
    Manager.ExecuteURL("app://docommand?siteid='3'&command=viewsite%26tab%3Dfiles");
    EXPECT_EQ(capture.Seen, "docommand siteid='[3] command=[viewsite&tab=files]");
    // A malformed address raises to the caller before any handler is asked.
    EXPECT_EQ(testsupport::ErrorMessage([&] { Manager.ExecuteURL("app://x?a"); }),
              "Attribute must have a value");
}

TEST_F(CommandDispatch, DispatchesOnlyFromOwnPagesMainFrame) {
    // The page is registered as a plain path but compared with file addresses, so %20, a fragment
    // such as #top and the host localhost must all lead to the same page.
    Manager.AddOwnPage("/home/u/.local/share/Siteloom/html/welcome page.html");
    const std::string own = "file:///home/u/.local/share/Siteloom/html/welcome%20page.html";
    const struct {
        std::string Target;
        std::string Page;
        bool MainFrame;
        bool Expected;
    } cases[] = {
        {"app://addsite", own, true, true},
        {"APP://addsite", own + "#top", true, true},
        {"app://addsite", "file://localhost/home/u/.local/share/Siteloom/html/welcome page.html",
         true, true},
        {"app://addsite", own, false, false},
        {"http://example.com/", own, true, false},
        {"app://addsite", "http://example.com/welcome.html", true, false},
        {"app://addsite", "file:///home/u/sites/example/index.html", true, false},
        {"app://addsite", "file:///home/u/.local/share/Siteloom/html/welcome", true, false},
        {"app://addsite", "", true, false},
    };
    // Each refused row changes one thing from an accepted one: the frame, the scheme of the
    // target, or the page. The path ending in "welcome" shows that matching the start of a
    // registered path is not enough.
    for (const auto& c : cases) {
        EXPECT_EQ(Manager.MayDispatch(c.Target, c.Page, c.MainFrame), c.Expected)
            << c.Target << " from " << c.Page;
    }
    Manager.RemoveOwnPage("/home/u/.local/share/Siteloom/html/welcome page.html");
    EXPECT_FALSE(Manager.MayDispatch("app://addsite", own, true));
}

TEST(CommandManagerInstance, IsOneProcessWideManager) {
    // Compares addresses, so two equal but separate managers would fail.
    EXPECT_EQ(&CommandManager(), &CommandManager());
}

} // namespace
