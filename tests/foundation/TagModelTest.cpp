/*
 * Tags are built by hand and compared with their text forms, then searched, changed and copied.
 * TTag holds a name, a body and an ordered list of attributes, and TTagList holds tags; lookups in
 * both take the last match. ToString and OpeningToString write a normalized tag, while
 * ToSourceText repeats the quoting each attribute was given.
 */
#include "foundation/TagModel.h"

#include <gtest/gtest.h>

namespace {

// The three attributes cover a quoted value, an unquoted one and a name with no value at all.
void FillTestTag(TTag& tag) {
    tag.SetName("test");
    tag.AddAttr("first", "value", '"', true);
    tag.AddAttr("second", "value2", '\0', true);
    tag.AddAttr("third", "", '\0', false);
}

TEST(TagModel, TextFormsOfATag) {
    TTag tag;
    FillTestTag(tag);
    // Without a body the tag closes itself. An unquoted value gains double quotes here but stays
    // bare in ToSourceText.
    EXPECT_EQ(tag.ToString(), "<test first=\"value\" second=\"value2\" third />\r\n");
    EXPECT_EQ(tag.OpeningToString(), "<test first=\"value\" second=\"value2\" third>");
    EXPECT_EQ(tag.ToSourceText(), "<test first=\"value\" second=value2 third>");
    tag.SetBody("body");
    EXPECT_EQ(tag.ToString(), "<test first=\"value\" second=\"value2\" third>body</test>\r\n");
    EXPECT_EQ(tag.OpeningToString(), "<test first=\"value\" second=\"value2\" third>");
    // The body is given as plain text, and its special characters are escaped when the tag is
    // written.
    tag.SetBody("a<b & \"c\"");
    EXPECT_EQ(tag.ToString(), "<test first=\"value\" second=\"value2\" third>"
                              "a&lt;b &amp; &quot;c&quot;</test>\r\n");

    TTag name("Name");
    EXPECT_EQ(name.ClosingToString(), "</name>\r\n");
    EXPECT_EQ(name.ToString(), "<name />\r\n");

    TTag single("a");
    single.AddAttr("v", "it's", '\'', true);
    // An empty value is not a missing one: the last argument keeps the '=' in both forms.
    single.AddAttr("e", "", '\0', true);
    EXPECT_EQ(single.OpeningToString(), "<a v='it's' e=\"\">");
    EXPECT_EQ(single.ToSourceText(), "<a v='it's' e=>");
}

TEST(TagModel, NamesAreLowerCasedExceptQuotedAttributeNames) {
    TTag tag("SiTe");
    EXPECT_EQ(tag.Name(), "site");
    tag.AddAttr("URL", "x");
    tag.AddAttr("\"Mixed Name\"=1", "", '\0', false);
    // Inserting at 0 moves the earlier attributes up by one, so "url" is now at 1.
    tag.InsertAttr(0, "\"Quoted\"", '\0', false, "");
    EXPECT_EQ(tag.Attrs(0)->Name(), "\"quoted\"");
    EXPECT_EQ(tag.Attrs(1)->Name(), "url");
    EXPECT_EQ(tag.Attrs(2)->Name(), "\"Mixed Name\"=1");
    // FindAttr ignores the case of the name asked for; FindAttrExact compares it unchanged.
    EXPECT_EQ(tag.FindAttr("Url"), tag.Attrs(1));
    EXPECT_EQ(tag.FindAttrExact("Url"), nullptr);
    EXPECT_EQ(tag.FindAttrExact("\"Mixed Name\"=1"), tag.Attrs(2));
    EXPECT_EQ(tag.FindAttr("none"), nullptr);
}

TEST(TagModel, LookupsFindTheLastOfTheirName) {
    TTag tag("x");
    tag.AddAttr("day", "2");
    tag.AddAttr("day", "6");
    EXPECT_EQ(tag.FindAttr("day")->Value().AsInteger(), 6);

    TTagList list;
    list.Add("P")->AddAttr("n", "1");
    list.Add("br");
    list.Add("p")->AddAttr("n", "2");
    EXPECT_EQ(list.Find("P")->FindAttr("n")->Value().AsString(), "2");
    // Remove also takes the last match, so the first "p" is left.
    list.Remove("p");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("p")->FindAttr("n")->Value().AsString(), "1");
    list.Remove("none");
    EXPECT_EQ(list.Count(), 2);
}

TEST(TagModel, AttributeValuesAreStringsNamedAfterTheAttribute) {
    TTag tag("x");
    TAttr* attr = tag.AddAttr("count", "12x");
    // The value stays text until a number is asked for; the error then names the attribute.
    EXPECT_EQ(attr->Value().VarType(), TVarType::String);
    try {
        attr->Value().AsInteger();
        FAIL();
    } catch (const EScriptException& error) {
        EXPECT_EQ(error.Message(), "Illegal type conversion on count");
    }
    EXPECT_EQ(tag.AddAttr("flag", "", '\0', false)->Value().VarType(), TVarType::String);
}

TEST(TagModel, AssignCopiesNameAndAttributes) {
    TTag source;
    FillTestTag(source);
    TTag copy("old");
    copy.AddAttr("gone", "1");
    copy.Assign(source);
    EXPECT_EQ(copy.ToString(), source.ToString());
    ASSERT_EQ(copy.Count(), 3);
    // The attributes are copied, not shared, so each tag keeps its own objects.
    EXPECT_NE(copy.Attrs(0), source.Attrs(0));
    EXPECT_FALSE(copy.Attrs(2)->HasValue());
    // Assigning a tag to itself must not clear the attributes before they are copied.
    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 3);
}

} // namespace
