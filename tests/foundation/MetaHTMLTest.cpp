#include "foundation/BWParseHTML.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Answers each question (the tag's "command" attribute) from a script of
// answers, one per asking; an exhausted or missing script answers "".
struct TScriptedAnswers {
    std::map<std::string, std::vector<std::string>> Script;
    std::vector<std::string> Asked;

    TMetaQueryEvent Handler() {
        return [this](TMetaHTML*, TTag* Tag, std::string& Value) {
            const TAttr* command = Tag->FindAttr("command");
            const std::string question = command ? command->Value().AsString() : "";
            Asked.push_back(question);
            std::vector<std::string>& answers = Script[question];
            if (!answers.empty()) {
                Value = answers.front();
                answers.erase(answers.begin());
            }
        };
    }
};

void WriteFile(const std::string& Path, const std::string& Content) {
    std::ofstream(Path, std::ios::binary) << Content;
}

// Loads Template into Meta and runs it; the page written so far also when the
// run raises (the exception then passes out).
std::string RunTemplate(TMetaHTML& Meta, const std::string& Template,
                        std::string* Partial = nullptr) {
    std::istringstream in(Template);
    Meta.LoadFromStream(in);
    std::ostringstream out;
    struct Keep {
        std::ostringstream& out;
        std::string* partial;
        ~Keep() {
            if (partial) {
                *partial = out.str();
            }
        }
    } keep{out, Partial};
    Meta.SaveToStream(out);
    return out.str();
}

std::string Render(const std::string& Template, TScriptedAnswers& Answers) {
    TMetaHTML meta;
    meta.OnQuery = Answers.Handler();
    return RunTemplate(meta, Template);
}

// The message of the exception Template raises when it runs.
std::string ErrorOf(const std::string& Template, TScriptedAnswers Answers = {}) {
    return testsupport::ErrorMessage([&] { Render(Template, Answers); });
}

TEST(MetaHTML, TextWithoutCommandsPassesUnchanged) {
    const std::string page = "<!DOCTYPE html>\r\n<html><!-- note <b> -->\n<p class=\"a\">x < y</p>"
                             "</html>";
    TScriptedAnswers answers;
    EXPECT_EQ(Render(page, answers), "<!DOCTYPE html>\r\n<html><!-- note <b> -->\n"
                                     "<p class=\"a\">x < y</p></html>");
    EXPECT_TRUE(answers.Asked.empty());
}

TEST(MetaHTML, TemplateFolderIsPutInEverywhere) {
    TMetaHTML meta;
    meta.SetTemplateDir("/opt/tw/html/");
    std::string dir;
    meta.OnQuery = [&](TMetaHTML*, TTag* Tag, std::string& Value) {
        dir = Tag->FindAttr("dir")->Value().AsString();
        Value = "ok";
    };
    EXPECT_EQ(RunTemplate(meta, "<img src=\"###TEMPLATEDIR###a.png\"><!-- ###TEMPLATEDIR### -->"
                                "<?insertquery command=x dir=\"###TEMPLATEDIR###b\">"),
              "<img src=\"/opt/tw/html/a.png\"><!-- /opt/tw/html/ -->ok");
    EXPECT_EQ(dir, "/opt/tw/html/b");
}

TEST(MetaHTML, OnlyTheExactAnswerFIsFalse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"T", "A"}, {"", "A"}, {"f", "A"}, {"False", "A"}, {"F ", "A"}, {"F", "B"}};
    for (const auto& [answer, expected] : cases) {
        TScriptedAnswers answers;
        answers.Script["x"] = {answer};
        EXPECT_EQ(Render("<?ifquery command=x>A<?else>B<?endif>", answers), expected)
            << "answer '" << answer << "'";
    }
}

TEST(MetaHTML, CommandsAskAndInsert) {
    TScriptedAnswers answers;
    answers.Script = {{"a", {"ignored"}}, {"b", {"<i>shown</i>"}}, {"c", {""}}};
    EXPECT_EQ(Render("1<?command command=a>2<?InsertQuery Command=b>3<?insertquery command=c>4"
                     "<?unknowncommand command=d>5<?ifvar x=1>6<?setfromquery command=e>7",
                     answers),
              "12<i>shown</i>34567");
    EXPECT_EQ(answers.Asked, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(MetaHTML, FalseConditionSkipsNestedBlocksWithoutAsking) {
    TScriptedAnswers answers;
    answers.Script["x"] = {"F"};
    EXPECT_EQ(Render("<?ifquery command=x>A<?ifquery command=y>B<?endif>C<?endif>D", answers), "D");
    EXPECT_EQ(answers.Asked, (std::vector<std::string>{"x"}));

    // Skipped parts count the reserved block names and inner loops.
    answers = {};
    answers.Script["x"] = {"F"};
    EXPECT_EQ(Render("<?ifquery command=x><?ifvar>A<?else>B<?endif><?whilevar>C<?endwhile>D"
                     "<?whilenotquery><?endwhile><?else>E<?ifquery command=z>G<?endif><?endif>H",
                     answers),
              "EGH");
    EXPECT_EQ(answers.Asked, (std::vector<std::string>{"x", "z"}));
}

TEST(MetaHTML, ElsePartIsSkippedAfterATrueThenPart) {
    TScriptedAnswers answers;
    answers.Script = {{"x", {"T"}}, {"y", {"F"}}};
    EXPECT_EQ(Render("<?ifquery command=x>A<?ifquery command=y>B<?else>C<?endif><?else>D"
                     "<?ifquery command=z>E<?else>G<?endif><?endif>H",
                     answers),
              "ACH");
}

TEST(MetaHTML, LoopsRepeatWhileTheAnswerIsNotF) {
    TScriptedAnswers answers;
    answers.Script["more"] = {"T", "T", "F"};
    EXPECT_EQ(Render("[<?whilequery command=more>x<?endwhile>]", answers), "[xx]");

    // The inner loop runs fully on every pass of the outer one.
    answers = {};
    answers.Script = {{"outer", {"T", "T", "F"}}, {"inner", {"T", "T", "F", "T", "F"}}};
    EXPECT_EQ(Render("<?whilequery command=outer>(<?whilequery command=inner>i<?endwhile>)"
                     "<?endwhile>",
                     answers),
              "(ii)(i)");

    // A false loop skips its body, nested conditions included.
    answers = {};
    answers.Script["more"] = {"F"};
    EXPECT_EQ(Render("<?whilequery command=more>a<?ifquery command=y>b<?endif><?whilequery "
                     "command=z>c<?endwhile><?endwhile>d",
                     answers),
              "d");
    EXPECT_EQ(answers.Asked, (std::vector<std::string>{"more"}));
}

TEST(MetaHTML, NestingErrorsCarryTheirTexts) {
    TScriptedAnswers falseX;
    falseX.Script["x"] = {"F"};
    TScriptedAnswers trueX;
    trueX.Script["x"] = {"T"};
    const std::vector<std::tuple<std::string, TScriptedAnswers, std::string>> cases = {
        {"<?endif>", {}, "EndIf without If or Else"},
        {"<?whilequery command=x>a<?endif>", trueX, "EndIf without If or Else"},
        {"<?ifquery command=x>", trueX, "Unterminated If"},
        {"<?ifquery command=x>a<?else>", trueX, "Unterminated If"},
        {"<?ifquery command=x>a<?else>b", falseX, "Unterminated If"},
        {"<?whilequery command=x>a", falseX, "Unterminated While"},
        {"<?ifquery command=x><?whilequery command=x>", trueX, "Unterminated While"},
        {"<?else>", {}, "Else without If"},
        {"<?ifquery command=x>a<?else>b<?else>c<?endif>", trueX, "Else without If"},
        {"<?whilequery command=x><?else><?endwhile>", falseX, "Else without If"},
        {"<?endwhile>", {}, "EndWhile without While"},
        {"<?ifquery command=x>a<?endwhile><?endif>", falseX, "EndWhile without While"},
        {"<?whilequery command=x>a<?endif><?endwhile>", falseX, "EndIf without Else or If"},
        {"<?insertfile>", {}, "InsertFile file name not found"},
        {"<?insertvar>", {}, "insertvar command must have a \"name\" parameter."},
        {"<?insertvar name=Nobody>", {}, "Unknown variable: Nobody"},
    };
    for (const auto& [page, answers, message] : cases) {
        EXPECT_EQ(ErrorOf(page, answers), message) << page;
    }
}

TEST(MetaHTML, WhatWasWrittenBeforeAnErrorStays) {
    TMetaHTML meta;
    std::string partial;
    EXPECT_THROW(RunTemplate(meta, "abc<?endif>def", &partial), EMetaException);
    EXPECT_EQ(partial, "abc");
}

TEST(MetaHTML, PageVariablesAreExpandedInCommandAttributes) {
    TMetaHTML meta;
    meta.PageVariables().AddAttr("id", "7");
    meta.PageVariables().AddAttr("Name", "Site & Co");
    std::vector<std::string> seen;
    meta.OnQuery = [&](TMetaHTML*, TTag* Tag, std::string&) {
        for (const auto& attr : Tag->List()) {
            seen.push_back(attr->Name() + "=" + attr->Value().AsString());
        }
    };
    RunTemplate(meta, "<?insertquery command=x id=%id% a=\"%ID%-%name%\" b=\"100%%\" c=\"k%id\" "
                      "d=\"%%%id%%%\">");
    EXPECT_EQ(seen, (std::vector<std::string>{"command=x", "id=7", "a=7-Site & Co", "b=100%", "c=k",
                                              "d=%7%"}));

    // Text is never expanded; an unknown name in a command is an error.
    EXPECT_EQ(ErrorOf("text only: %id%"), "(no error)");
    EXPECT_EQ(ErrorOf("<?insertquery command=x id=%id%>"), "Unknown variable: id");
}

TEST(MetaHTML, TagsInALoopKeepTheValuesOfTheirFirstRun) {
    TMetaHTML meta;
    meta.PageVariables().AddAttr("n", "1");
    int passes = 0;
    std::vector<std::string> seen;
    meta.OnQuery = [&](TMetaHTML*, TTag* Tag, std::string& Value) {
        const std::string command = Tag->FindAttr("command")->Value().AsString();
        if (command == "more") {
            Value = passes++ < 2 ? "T" : "F";
        } else {
            seen.push_back(Tag->FindAttr("v")->Value().AsString());
            meta.PageVariables().FindAttr("n")->Value().SetAsString("2");
        }
    };
    RunTemplate(meta,
                "<?whilequery command=more><?command command=show v=\"%n% of 100%%\"><?endwhile>");
    EXPECT_EQ(seen, (std::vector<std::string>{"1 of 100%", "1 of 100%"}));
}

TEST(MetaHTML, InsertedVariablesAreEscaped) {
    TMetaHTML meta;
    meta.PageVariables().AddAttr("page", "<script>\"x\"&'y'</script>");
    EXPECT_EQ(RunTemplate(meta, "<a title=\"<?insertvar name=PAGE>\">"),
              "<a title=\"&lt;script&gt;&quot;x&quot;&amp;'y'&lt;/script&gt;\">");
}

TEST(MetaHTML, DocumentCollectsElements) {
    THTMLDocument document;
    std::istringstream in("a<p class=x>b</P >");
    document.LoadFromStream(in);
    const auto& elements = document.Elements();
    ASSERT_EQ(elements.Count(), 4);
    EXPECT_EQ(elements[0]->Kind, THTMLElementKind::Text);
    EXPECT_EQ(elements[0]->Text, "a");
    EXPECT_EQ(elements[1]->Kind, THTMLElementKind::Tag);
    EXPECT_EQ(elements[1]->Tag->ToSourceText(), "<p class=x>");
    EXPECT_EQ(elements[2]->Text, "b");
    EXPECT_EQ(elements[3]->Kind, THTMLElementKind::ClosingTag);
    EXPECT_EQ(elements[3]->ClosingName, "p ");

    // Loading again starts from an empty list.
    std::istringstream again("c");
    document.LoadFromStream(again);
    EXPECT_EQ(document.Elements().Count(), 1);

    TMetaHTML meta;
    EXPECT_THROW(meta.LoadFromFile(testsupport::MakeTempFolder() + "none.mhtml"), ESourceError);
}

// Templates in a folder of their own, which is never the current folder.
class MetaHTMLIncludes : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = testsupport::MakeTempFolder("html");
        Meta.SetTemplateDir(Dir);
        Meta.OnQuery = Answers.Handler();
    }
    std::string Page(const std::string& Template) { return RunTemplate(Meta, Template); }

    std::string Dir;
    TMetaHTML Meta;
    TScriptedAnswers Answers;
};

TEST_F(MetaHTMLIncludes, IncludedFilesRunWithTheSameQuestions) {
    std::filesystem::create_directory(Dir + "parts");
    WriteFile(Dir + "parts/row.mhtml",
              "<li><?insertquery command=name><?ifquery command=flag>!<?endif></li>");
    Answers.Script = {{"name", {"one", "two"}}, {"flag", {"F", "T"}}};
    EXPECT_EQ(Page("<ul><?insertfile filename=parts/row.mhtml><?insertfile "
                   "filename=\"parts/row.mhtml\"></ul>"),
              "<ul><li>one</li><li>two!</li></ul>");
}

TEST_F(MetaHTMLIncludes, IncludedFilesGetNoPageVariables) {
    WriteFile(Dir + "uses.mhtml", "<?insertvar name=id>");
    Meta.PageVariables().AddAttr("id", "7");
    EXPECT_EQ(Page("[<?insertfile filename=uses.mhtml>]"), "[Error opening file \"uses.mhtml\".]");
}

TEST_F(MetaHTMLIncludes, FailedIncludesWriteTheErrorTextAndGoOn) {
    WriteFile(Dir + "broken.mhtml", "before<?endif>");
    WriteFile(Dir + "self.mhtml", "x<?insertfile filename=self.mhtml>");
    WriteFile(Dir + "../outside.mhtml", "secret");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing.mhtml", "Error opening file \"missing.mhtml\"."},
        {"broken.mhtml", "Error opening file \"broken.mhtml\"."},
        {"../outside.mhtml", "Error opening file \"../outside.mhtml\"."},
        {Dir + "../outside.mhtml", "Error opening file \"" + Dir + "../outside.mhtml\"."},
        {Dir + "broken.mhtml", "Error opening file \"" + Dir + "broken.mhtml\"."},
        {"a/../../outside.mhtml", "Error opening file \"a/../../outside.mhtml\"."},
        {"<b>.mhtml", "Error opening file \"&lt;b&gt;.mhtml\"."},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(Page("<?insertfile filename=\"" + name + "\">after"), text + "after") << name;
    }

    // A file that includes itself stops at the depth limit.
    std::string expected = "Error opening file \"self.mhtml\".";
    for (int depth = 0; depth < TMetaHTML::MaxIncludeDepth; ++depth) {
        expected = "x" + expected;
    }
    EXPECT_EQ(Page("<?insertfile filename=self.mhtml>"), expected);
}

TEST_F(MetaHTMLIncludes, FullPageRendersAsWritten) {
    WriteFile(Dir + "item.mhtml", "<li id=\"s<?insertquery command=currentid>\">"
                                  "<?insertquery command=currentname>"
                                  "<?ifquery command=hasfiles> (<?insertquery command=count>)"
                                  "<?endif></li>\r\n");
    WriteFile(Dir + "page.mhtml",
              "<html><head><link href=\"###TEMPLATEDIR###styles.css\"></head><body>\r\n"
              "<h1><?insertquery command=title page=%page%> <?insertvar name=Page></h1>\r\n"
              "<?ifquery command=havepausedsites><ul>\r\n"
              "<?command command=firstpaused><?whilequery command=morepaused>"
              "<?insertfile filename=item.mhtml><?command command=nextpaused><?endwhile>"
              "</ul><?else><p>None</p><?endif>\r\n"
              "<?ifquery command=showdeals>deals<?else>no deals<?endif>\r\n"
              "<?insertfile filename=footer.mhtml></body></html>");
    Meta.PageVariables().AddAttr("page", "paused");
    Answers.Script = {{"title", {"Paused sites"}},
                      {"havepausedsites", {"T"}},
                      {"morepaused", {"T", "T", "F"}},
                      {"currentid", {"4", "9"}},
                      {"currentname", {"Alpha", "Beta"}},
                      {"hasfiles", {"T", "F"}},
                      {"count", {"12"}},
                      {"showdeals", {"F"}}};
    Meta.LoadFromFile(Dir + "page.mhtml");
    std::ostringstream out;
    Meta.SaveToStream(out);
    EXPECT_EQ(out.str(), "<html><head><link href=\"" + Dir +
                             "styles.css\"></head><body>\r\n"
                             "<h1>Paused sites paused</h1>\r\n"
                             "<ul>\r\n"
                             "<li id=\"s4\">Alpha (12)</li>\r\n"
                             "<li id=\"s9\">Beta</li>\r\n"
                             "</ul>\r\n"
                             "no deals\r\n"
                             "Error opening file \"footer.mhtml\".</body></html>");
    EXPECT_EQ(Answers.Asked,
              (std::vector<std::string>{"title", "havepausedsites", "firstpaused", "morepaused",
                                        "currentid", "currentname", "hasfiles", "count",
                                        "nextpaused", "morepaused", "currentid", "currentname",
                                        "hasfiles", "nextpaused", "morepaused", "showdeals"}));
}

} // namespace
