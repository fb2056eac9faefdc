#pragma once

#include "parsing/FastHTMLParser.h"
#include "parsing/FormEncoding.h"
#include "parsing/FormOrigin.h"
#include "parsing/HTMLForms.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Fuzz entry point of the form extraction: reads `data` as a page at a fixed
// address and checks that every field belongs to the page read, that every
// request is its form's action followed only by form-encoded pairs (and no
// fragment), that a login is only ever filled for the page's own origin, and
// that the form coding of `data` decodes back to it. Returns what broke, or
// an empty text.
inline std::string FuzzForms(std::string_view data) {
    static constexpr std::string_view Page = "http://site.test/dir/page.php?id=1";
    const auto Encoded = [](std::string_view S) {
        return std::all_of(S.begin(), S.end(), [](char C) {
            return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                   std::string_view("*-._+%&=").find(C) != std::string_view::npos;
        });
    };
    if (FormURLDecode(FormURLEncode(data)) != data)
        return "the form coding does not decode back";
    TFastHTMLParser Parser;
    Parser.PageURL = Page;
    Parser.ReadHTMLString(std::string(data), TFastHTMLParser::KindPage);
    auto* Forms = new TFormsParser(&Parser);
    const std::vector<TTagData*> Tags(Parser.Tags.begin(), Parser.Tags.end());
    for (const auto& Form : Forms->Forms.List()) {
        if (Form->Action.find('#') != std::string::npos)
            return "fragment in action " + Form->Action;
        if (std::find(Tags.begin(), Tags.end(), Form->Tag) == Tags.end())
            return "form record not of the page";
        for (const auto& Field : Form->Fields.List())
            if (std::find(Tags.begin(), Tags.end(), Field->Tag) == Tags.end())
                return "field record not of the page";
        for (int Submit = 0; Submit < 3; ++Submit) {
            const std::string URL = Form->GetURL(Submit);
            const std::string Post = Form->GetPostData(Submit);
            if (URL.compare(0, Form->Action.size(), Form->Action) != 0)
                return "request " + URL + " is not under its action " + Form->Action;
            const std::string_view Added = std::string_view(URL).substr(Form->Action.size());
            const std::string_view Query = Added.empty() ? Added : Added.substr(1);
            if (!Encoded(Query) || !Encoded(Post))
                return "not form-encoded: " + URL + " " + Post;
        }
    }
    bool IsGet = false;
    std::string PostData;
    std::string URL;
    Forms->FillLoginForm("u s&e=r", "p%a;s\"s", IsGet, PostData, URL);
    if (!URL.empty() && !SameOrigin(URL, Page))
        return "login filled for another origin: " + URL;
    if (!Forms->Forms.List().empty()) {
        std::vector<std::string> Names;
        // A name's part from its first "." on is not looked for.
        for (const auto& Field : Forms->Forms[0]->Fields.List())
            if (Field->Name.find('.') == std::string::npos)
                Names.push_back(Field->Name);
        if (Forms->FindFormByFields(Names) == nullptr)
            return "the first form does not hold its own fields";
        Forms->FindFormByAction(Forms->Forms[0]->Action);
    }
    return {};
}

} // namespace testsupport
