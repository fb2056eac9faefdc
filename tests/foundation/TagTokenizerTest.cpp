#include "foundation/TagTokenizer.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// Writes the results of a parse as one line per event: text runs, whole
// tags in their source form, closing tags, errors and script pieces.
class Recorder {
public:
    explicit Recorder(TParseHTML& parser) {
        parser.OnTextDone = [this](TCustomParseHTML*, const std::string& s) {
            Log("text[" + s + "]");
        };
        parser.OnTagDone = [this](TCustomParseHTML*, TTag* tag) {
            Log("tag" + tag->ToSourceText());
        };
        parser.OnCloseTagRead = [this](TCustomParseHTML*, const std::string& s) {
            Log("close[" + s + "]");
        };
        parser.OnError = [this](TCustomParseHTML*, int code, const std::string& msg,
                                const std::string& s) {
            Log("error" + std::to_string(code) + " " + msg + "[" + s + "]");
        };
        parser.OnScriptSectionDone = [this](TCustomParseHTML*, const std::string& s) {
            Log("code[" + s + "]");
        };
        // A string's closing quote is logged only when the string has one.
        parser.OnScriptStringDone = [this](TCustomParseHTML*, const std::string& s, char q) {
            Log(std::string("string") + q + s);
        };
        parser.OnScriptStringEnd = [this](TCustomParseHTML*, const std::string&, char q) {
            FLog.pop_back();
            Log(std::string(1, q));
        };
        parser.OnScriptDone = [this](TCustomParseHTML*, const std::string& s) {
            Log("script[" + s + "]");
        };
    }

    std::string Take() {
        std::string all;
        all.swap(FLog);
        return all;
    }

private:
    void Log(const std::string& line) { FLog += line + "\n"; }
    std::string FLog;
};

std::string Events(const std::string& input, char prefix = '\0', bool scripts = false) {
    TParseHTML parser;
    parser.CommandPrefix = prefix;
    parser.SetEnableScripts(scripts);
    Recorder recorder(parser);
    parser.ParseString(input);
    return recorder.Take();
}

struct Case {
    const char* input;
    const char* events;
};

TEST(TagTokenizer, TagsAttributesAndText) {
    const Case cases[] = {
        {"<x a=\"1\" b=2 c>", "tag<x a=\"1\" b=2 c>\n"},
        {"<X A=1>", "tag<x a=1>\n"},
        {"<x \"Mixed Name\"=1 k = 'v' >", "tag<x \"Mixed Name\"=1 k='v'>\n"},
        {"<a v=\"1>2\">", "tag<a v=\"1>2\">\n"},
        {"<a v='line one\r\nline <two>'>", "tag<a v='line one\r\nline <two>'>\n"},
        {"<a v=\"x\"w=\"y\" z>", "tag<a v=\"x\" z>\n"},
        {"<br />", "tag<br />\n"},
        {"<br/>", "tag<br/>\n"},
        {"<<a>", "tag<a>\n"},
        {"<a<b>", "tag<a <b>\n"},
        {"<!-- x -->", "tag<!-- x -->\n"},
        {"<!DOCTYPE html>", "tag<!doctype html>\n"},
        {"one<a>two\r\n<b>three", "text[one]\ntag<a>\ntext[two\r\n]\ntag<b>\ntext[three]\n"},
        {"<a =x>", "tag<a =x>\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Events(c.input), c.events) << c.input;
    }
}

TEST(TagTokenizer, ClosingTagsAndTheirErrors) {
    const Case cases[] = {
        {"<b></b>", "tag<b>\nclose[b]\n"},
        {"<B></B >", "tag<b>\nclose[b ]\n"},
        {"</b>", "error5 Closing found but tag isn't open[b]\nclose[b]\n"},
        {"<b></b x>rest<c>d",
         "tag<b>\nerror1 Text after closing tag[b x>rest<c]\nclose[b x>rest<c]\ntext[d]\n"},
        {"<b></b", "tag<b>\nerror6 Unterminated tag[]\nclose[b]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Events(c.input), c.events) << c.input;
    }
}

TEST(TagTokenizer, InputEndingInsideATag) {
    const Case cases[] = {
        {"<a v=\"abc", "error7 Unterminated string in attribute string[\"abc]\ntag<a v=\"abc\">\n"
                       "error6 Unterminated tag[]\n"},
        {"<a b=1", "tag<a b=1>\nerror6 Unterminated tag[]\n"},
        {"x<", "text[x]\ntag<>\nerror6 Unterminated tag[]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Events(c.input), c.events) << c.input;
    }
}

TEST(TagTokenizer, CommandPrefixLeavesEveryOtherTagInTheText) {
    EXPECT_EQ(Events("a <b> c <?cmd x=1> d", '?'), "text[a <b> c ]\ntag<?cmd x=1>\ntext[ d]\n");
    EXPECT_EQ(Events("<!-- x --><!DOCTYPE html>", '?'), "text[<!-- x --><!DOCTYPE html>]\n");
    EXPECT_EQ(Events("<?a><?b>", '?'), "tag<?a>\ntag<?b>\n");
    // A "<" that ends the input stays part of the text.
    EXPECT_EQ(Events("ab<", '?'), "text[ab<]\n");
}

TEST(TagTokenizer, EveryEventInOrder) {
    TParseHTML parser;
    std::vector<std::string> events;
    const auto notify = [&](const char* name) {
        return [&events, name](TCustomParseHTML*) { events.push_back(name); };
    };
    const auto text = [&](const char* name) {
        return [&events, name](TCustomParseHTML*, const std::string& s) {
            events.push_back(std::string(name) + ":" + s);
        };
    };
    parser.OnTagStart = notify("TagStart");
    parser.OnTag = notify("Tag");
    parser.OnTagRead = text("TagRead");
    parser.OnAttr = notify("Attr");
    parser.OnParameter = text("Parameter");
    parser.OnAttrDone = [&](TCustomParseHTML*, TAttr* attr) {
        events.push_back("AttrDone:" + attr->Name());
    };
    parser.OnTagDone = [&](TCustomParseHTML*, TTag* tag) {
        events.push_back("TagDone:" + tag->Name());
    };
    parser.OnTagEnd = [&](TCustomParseHTML*, TTag* tag) {
        events.push_back("TagEnd:" + tag->Name());
    };
    parser.OnText = notify("Text");
    parser.OnTextDone = text("TextDone");
    parser.OnCloseTagRead = text("CloseTagRead");
    parser.ParseString("<Site Name=x flag>t</site>");
    const std::vector<std::string> expected = {
        "TagStart",      "Tag",        "TagRead:Site",  "Attr",         "Parameter:Name",
        "AttrDone:name", "Attr",       "AttrDone:flag", "TagDone:site", "TagEnd:site",
        "Text",          "TextDone:t", "TagStart",      "Tag",          "CloseTagRead:site",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(parser.LastText(), "t");
}

TEST(TagTokenizer, AClosingTagClosesTheMostRecentOpenTagOfItsName) {
    TParseHTML parser;
    parser.ParseString("<p><br></p>");
    ASSERT_EQ(parser.OpenTags().Count(), 1);
    EXPECT_EQ(parser.OpenTags()[0]->Name(), "br");
    parser.ParseString("<a>");
    ASSERT_EQ(parser.OpenTags().Count(), 1);
    EXPECT_EQ(parser.OpenTags()[0]->Name(), "a");
}

TEST(TagTokenizer, WithoutFreeTagsHandlersTakeTheTags) {
    TParseHTML parser;
    parser.SetFreeTags(false);
    std::vector<std::unique_ptr<TTag>> kept;
    std::vector<int> errors;
    parser.OnTagDone = [&](TCustomParseHTML* sender, TTag* tag) {
        if (tag->Name() == "keep") {
            kept.push_back(sender->ExtractCurrentTag());
        }
    };
    parser.OnError = [&](TCustomParseHTML*, int code, const std::string&, const std::string&) {
        errors.push_back(code);
    };
    parser.ParseString("<keep a=1><drop><keep b=2></keep>");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->ToSourceText(), "<keep a=1>");
    EXPECT_EQ(kept[1]->ToSourceText(), "<keep b=2>");
    EXPECT_EQ(parser.OpenTags().Count(), 0);
    EXPECT_EQ(errors, std::vector<int>{5});
}

TEST(TagTokenizer, ScriptSectionsInsideAScriptElement) {
    EXPECT_EQ(Events("<script>a = \"x<y\\\"\"; if (a<b) c--;</script><p>", '\0', true),
              "tag<script>\n"
              "code[a = ]\n"
              "string\"x<y\\\"\"\n"
              "code[; if (a<b) c--;]\n"
              "script[a = \"x<y\\\"\"; if (a<b) c--;]\n"
              "close[script]\n"
              "tag<p>\n");
    // Only "</script" followed by a blank, "/" or ">" ends a section, in any
    // case: "< /Script>" is text of the script.
    EXPECT_EQ(Events("<SCRIPT>\n<!-- hide\nx='1'\n// -->\n< /Script></Script>", '\0', true),
              "tag<script>\n"
              "code[\n<!-- hide\nx=]\n"
              "string'1'\n"
              "code[\n// -->\n< /Script>]\n"
              "script[\n<!-- hide\nx='1'\n// -->\n< /Script>]\n"
              "close[script]\n");
    // Quotes in comments, regular expressions and templates pair with
    // nothing; the closing tag ends the section also inside a string, which
    // then has no closing quote.
    EXPECT_EQ(Events("<script>// can't\nr = /'/; t = `\"${'u'}`; s = \"a</script>b", '\0', true),
              "tag<script>\n"
              "code[// can't\nr = /'/; t = `\"${]\n"
              "string'u'\n"
              "code[}`; s = ]\n"
              "error4 Unterminated string in a script[a]\n"
              "string\"a\n"
              "code[]\n"
              "script[// can't\nr = /'/; t = `\"${'u'}`; s = \"a]\n"
              "close[script]\n"
              "text[b]\n");
    // Without the switch the content is ordinary text.
    EXPECT_EQ(Events("<script>a<b</script>"), "tag<script>\ntext[a]\ntag<b </script>\n");
}

TEST(TagTokenizer, ScriptInputAndItsErrors) {
    TParseHTML parser;
    Recorder recorder(parser);
    // A string that a line break ends is no string; a whole script input
    // ends only where the input ends.
    parser.ParseScriptString("f('a\\'b', \"c\nd) // </script>\ng('e')");
    EXPECT_EQ(recorder.Take(),
              "code[f(]\n"
              "string'a\\'b'\n"
              "code[, \"c\nd) // </script>\ng(]\n"
              "string'e'\n"
              "code[)]\n"
              "script[f('a\\'b', \"c\nd) // </script>\ng('e')]\n"
              "error3 Unterminated script[f('a\\'b', \"c\nd) // </script>\ng('e')]\n");
    parser.ParseScriptString("'open");
    EXPECT_EQ(recorder.Take(), "code[]\n"
                               "error4 Unterminated string in a script[open]\n"
                               "error3 Unterminated script['open]\n"
                               "string'open\n"
                               "code[]\n"
                               "script['open]\n"
                               "error3 Unterminated script['open]\n");
}

TEST(TagTokenizer, ErrorTextsAndLineOfTheError) {
    const char* texts[] = {"Unknown HTML syntax error",
                           "Text after closing tag",
                           "Unterminated comment",
                           "Unterminated script",
                           "Unterminated string in a script",
                           "Closing found but tag isn't open",
                           "Unterminated tag",
                           "Unterminated string in attribute string",
                           "Unknown HTML syntax error"};
    for (int code = 0; code <= 8; ++code) {
        EXPECT_EQ(TCustomParseHTML::ErrorText(code), texts[code]);
    }
    // Line numbers are counted from 1, as a user reading the file counts.
    TParseHTML parser;
    std::int64_t line = 0;
    parser.OnError = [&](TCustomParseHTML* sender, int, const std::string&, const std::string&) {
        line = sender->Source()->Line();
    };
    parser.ParseString("<a>\r\n<b>\r\n</c>");
    EXPECT_EQ(line, 3);
    EXPECT_EQ(parser.Source(), nullptr);
}

TEST(TagTokenizer, FilesStreamsAndHandlerExceptions) {
    const std::string folder = testsupport::MakeTempFolder();
    TParseHTML parser;
    Recorder recorder(parser);
    try {
        parser.ParseFile(folder + "missing.dat");
        FAIL();
    } catch (const ESourceError& error) {
        EXPECT_EQ(error.Message(), "File not found: " + folder + "missing.dat");
    }
    // A file longer than one block, with a value across the block boundary.
    std::string content(4090, ' ');
    content += "<x v=\"" + std::string(20, 'q') + "\">";
    { std::ofstream(folder + "big.dat", std::ios::binary) << content; }
    parser.ParseFile(folder + "big.dat");
    EXPECT_EQ(recorder.Take(),
              "text[" + std::string(4090, ' ') + "]\ntag<x v=\"" + std::string(20, 'q') + "\">\n");

    std::istringstream stream("<a><b>");
    stream.seekg(3);
    parser.ParseStream(stream);
    EXPECT_EQ(recorder.Take(), "tag<a>\ntag<b>\n");

    parser.OnTagDone = [](TCustomParseHTML*, TTag*) { throw std::runtime_error("reader"); };
    EXPECT_THROW(parser.ParseString("<a>"), std::runtime_error);
    parser.OnTagDone = nullptr;
    parser.ParseString("<z>");
    EXPECT_EQ(parser.OpenTags().Count(), 1);
}

// The comment reader is not reached from the main loop; a subclass that
// wants comments as comments calls it.
class CommentAwareParser : public TParseHTML {
protected:
    void ReadTag() override {
        char head[4];
        const std::int64_t read = Source()->ReadChars(head, 4);
        Source()->Undo(read);
        if (std::string_view(head, static_cast<std::size_t>(read)) == "<!--") {
            ReadComment();
        } else {
            TParseHTML::ReadTag();
        }
    }
};

TEST(TagTokenizer, CommentsReadByASubclass) {
    CommentAwareParser parser;
    std::string log;
    parser.OnCommentDone = [&](TCustomParseHTML*, const std::string& s) { log += "[" + s + "]"; };
    parser.OnCommentEnd = [&](TCustomParseHTML*, const std::string&) { log += "end "; };
    parser.OnTextDone = [&](TCustomParseHTML*, const std::string& s) { log += s + " "; };
    parser.OnError = [&](TCustomParseHTML*, int code, const std::string&, const std::string&) {
        log += "error" + std::to_string(code);
    };
    parser.ParseString("a<!-- x - y -->b<!--open-");
    EXPECT_EQ(log, "a [ x - y ]end b [open-]error2");
}

} // namespace
