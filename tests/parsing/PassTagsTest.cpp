/*
 * Checks that one Collect over a parser's tag list gives each pass the numbers of the tags it has
 * to visit. Tag and parameter names are registered per pass first, as numbers from the shared name
 * table; Collect then fills the lists, which are read by pass.
 */
#include "parsing/PassTags.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Adds the name if it is new, so the filters never get -1 by accident.
int Ident(const std::string& Name) {
    return ParseFactory().Identifiers.Add(Name);
}

TEST(PassTags, EachPassGetsTheTagsItsFiltersAdmit) {
    TPassTags Passes;
    Passes.AddParamName(TPassTags::Markers, Ident("onclick"));
    Passes.AddTagName(TPassTags::Meta, Ident("meta"));
    Passes.AddParamName(TPassTags::Meta, Ident("http-equiv"));
    Passes.AddTagName(TPassTags::Applet, Ident("applet"));
    Passes.AddTagName(TPassTags::Embed, Ident("embed"));
    Passes.AddParamName(TPassTags::Embed, Ident("src"));
    Passes.AddParamName(TPassTags::Links, Ident("href"));
    Passes.AddParamName(TPassTags::Links, Ident("src"));
    // A name not interned yet stands in no record, but still makes the pass
    // one that filters by parameter name.
    Passes.AddParamName(TPassTags::Forms, -1);

    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<meta http-equiv=refresh>"                       // 0
                          "<a href=a.html onclick=\"f('o.html')\">"         // 1
                          "<script>\"s.js\"</script>"                       // 2, list 3, 4
                          "<p style=\"url(b.gif)\"><applet>"                // 5, 6
                          "<embed src=e.swf><embed width=1><form action=f>" // 7, 8, 9
                          "</a href=x><meta content=y>",                    // 10, 11
                          TFastHTMLParser::KindPage);
    Passes.Collect(Parser.Tags);
    // A tag may go to several passes, as number 1 does. Where a pass has both kinds of names, both
    // must match: tag 8 lacks src and tag 11 lacks http-equiv.
    const std::vector<std::vector<int>> Expected = {
        {1},        // Markers
        {0},        // Meta
        {1, 3},     // Scripts: the list under onclick, the script section's list
        {5},        // CSS
        {6},        // Applet
        {7},        // Embed
        {1, 7, 10}, // Links
        {},         // Forms
    };
    for (int Pass = 0; Pass < TPassTags::PassCount; ++Pass)
        EXPECT_EQ(Passes[static_cast<TPassTags::TPass>(Pass)], Expected[Pass]) << Pass;

    Parser.ReadHTMLString("", TFastHTMLParser::KindPage);
    // Collecting again must drop the numbers of the page before, which would point at tags that
    // are gone.
    Passes.Collect(Parser.Tags);
    for (int Pass = 0; Pass < TPassTags::PassCount; ++Pass)
        EXPECT_TRUE(Passes[static_cast<TPassTags::TPass>(Pass)].empty()) << Pass;
}

} // namespace
