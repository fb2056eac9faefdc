#pragma once

#include "foundation/Classes2.h"
#include "parsing/FastHTMLPlugIn.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TFastHTMLParser;
class TParseIterator;
class TTagData;

// One control of a form: an input, a select or a submit button.
class TFormField {
public:
    // The record of the element; valid until its parser reads again.
    TTagData* Tag = nullptr;
    // The type attribute lower-cased ("text", "password", "submit", "image",
    // "checkbox", "radio", "hidden", ...): "text" when an input has none (the
    // HTML default), "select" for a select element, "submit" for a button
    // that submits.
    std::string FieldType;
    std::string Name;
    // The element has a value attribute (for a select: an option gave one).
    bool HasValue = false;
    // The value attribute; for a select the value it sends: its selected
    // option's, else its first option's (an option without value attribute
    // gives its text).
    std::string Value;
    bool Checked = false;
    // A disabled control is never sent.
    bool Disabled = false;
    // The values of a select's options that have a value attribute, in page
    // order.
    std::vector<std::string> Options;
};

// One form of a page and the request it makes.
class TFormData {
public:
    static constexpr int MethodGet = 1;
    static constexpr int MethodPost = 2;

    // The record of the form element; valid until its parser reads again.
    TTagData* Tag = nullptr;
    TObjectList<TFormField> Fields;
    // The absolute address the form is sent to, without fragment: its action
    // resolved against the page, or the page's own address when the form has
    // no action (the HTML rule).
    std::string Action;
    // GET unless the method attribute says "post" (ignoring case).
    int Method = MethodGet;

    int FieldCount() const { return Fields.Count(); }
    // A new field appended.
    TFormField* AddField();
    // The last field whose Name equals Name, ignoring case; null when none.
    TFormField* FindField(std::string_view Name) const;
    // The fields of that type, ignoring case.
    int CountFields(std::string_view FieldType) const;

    // The request address when submit button SubmitIndex is pressed: for GET
    // Action with the query (joined by "&" when Action has a query already),
    // for POST Action.
    std::string GetURL(int SubmitIndex) const;
    // The body of a POST; empty for GET.
    std::string GetPostData(int SubmitIndex) const;
    // The pairs a browser sends when submit button SubmitIndex (counting from
    // 0, image buttons included) is pressed, application/x-www-form-urlencoded
    // and joined by "&": every named control that is enabled, checkboxes and
    // radio buttons only when checked ("on" when they have no value), of the
    // submit and image buttons only the pressed one (an image button as
    // Name.x=1 and Name.y=1), reset and plain buttons never.
    std::string BuildQuery(int SubmitIndex) const;
};

// The forms of the page its parser holds, collected again after every read:
// a plug-in of the page parser. Created on a parser it registers there (the
// parser then frees it with itself unless it is deleted earlier, which
// unregisters it) and collects the forms of the page already read.
class TFormsParser : public TFastHTMLPlugIn {
public:
    explicit TFormsParser(TFastHTMLParser* AParser);

    void Execute(TFastHTMLParser& Parser) override;

    TObjectList<TFormData> Forms;

    int FormCount() const { return Forms.Count(); }
    // Of the forms that have a field for every name (a name's part from its
    // first "." on is ignored, so "go.x" matches the field "go"; names compare
    // ignoring case), the one with the fewest fields; on a tie the earlier.
    TFormData* FindFormByFields(const std::vector<std::string>& Names) const;
    // The last form whose Action equals URL resolved against the page, both
    // without query, ignoring case; null for an empty URL or when none does.
    TFormData* FindFormByAction(std::string_view URL) const;
    // The last form with exactly one password field, exactly one text field
    // (an email field counts as one) and exactly one submit button (submit and
    // image buttons together); null when none.
    TFormData* FindLoginForm() const;
    // Fills the login form with User and Password and gives its request:
    // IsGet, the address, and the post data (empty for GET). Without a login
    // form, or when the form would send them to another origin than the
    // page's (which is logged), URL becomes empty and the rest stays.
    void FillLoginForm(const std::string& User, const std::string& Password, bool& IsGet,
                       std::string& PostData, std::string& URL);

private:
    void CollectForms();
    // The address relative addresses of the page resolve against.
    std::string BaseAddress() const;

    std::string FBaseHref;
};
