/*
 * Turns the forms of a parsed page into requests. TFormsParser collects the forms and picks one by
 * its field names, its action or its look as a login form. TFormData then joins its fields into
 * one encoded query, which GetURL appends to the action for a GET form and GetPostData returns as
 * the body for a POST form. FillLoginForm runs the whole path, and writes the user name and
 * password into the fields only after the page and the form's target prove to share an origin.
 */
#include "parsing/HTMLForms.h"

#include "foundation/Logging.h"
#include "foundation/UrlAddress.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/FormEncoding.h"
#include "parsing/FormOrigin.h"
#include "platform/ByteText.h"

namespace {

void AddPair(std::string& Query, std::string_view Name, std::string_view Value) {
    if (!Query.empty())
        Query += '&';
    AppendFormURLEncoded(Query, Name);
    Query += '=';
    AppendFormURLEncoded(Query, Value);
}

std::string_view WithoutQuery(std::string_view URL) {
    return URL.substr(0, URL.find_first_of("?#"));
}

bool IsLoginTextField(const TFormField& Field) {
    return Field.FieldType == "text" || Field.FieldType == "email";
}

} // namespace

// ---- TFormData ----

TFormField* TFormData::AddField() {
    // The list owns the new field; the caller only borrows the pointer.
    return Fields[Fields.Add(std::make_unique<TFormField>())];
}

TFormField* TFormData::FindField(std::string_view Name) const {
    // Searching from the end makes the last of several fields with the same name win.
    for (int I = Fields.Count() - 1; I >= 0; --I)
        if (platform::AsciiSameText(Fields[I]->Name, Name))
            return Fields[I];
    return nullptr;
}

int TFormData::CountFields(std::string_view FieldType) const {
    int Count = 0;
    for (const auto& Field : Fields.List())
        if (platform::AsciiSameText(Field->FieldType, FieldType))
            ++Count;
    return Count;
}

std::string TFormData::GetURL(int SubmitIndex) const {
    if (Method == MethodPost)
        return Action;
    const std::string Query = BuildQuery(SubmitIndex);
    // "/f" with the query "b=2" gives "/f?b=2", while "/f?a=1" gives "/f?a=1&b=2".
    if (Action.find('?') == std::string::npos)
        return Action + "?" + Query;
    // The action's own query stays; the form's pairs follow it.
    if (Query.empty() || Action.ends_with('?') || Action.ends_with('&'))
        return Action + Query;
    return Action + "&" + Query;
}

std::string TFormData::GetPostData(int SubmitIndex) const {
    return Method == MethodPost ? BuildQuery(SubmitIndex) : std::string();
}

// SubmitIndex counts the enabled submit and image fields from 0, in field order. A negative or too
// large index sends no button at all.
std::string TFormData::BuildQuery(int SubmitIndex) const {
    std::string Query;
    int Counter = SubmitIndex;
    for (const auto& Field : Fields.List()) {
        if (Field->Disabled)
            continue;
        const std::string& Type = Field->FieldType;
        if (Type == "submit" || Type == "image") {
            // With index 1 the first button brings Counter to 0 and is skipped, the second brings
            // it to -1 and is sent, and later ones fall below -1.
            if (--Counter != -1)
                continue;
            // An image button sends a click position instead of its value: "go" becomes go.x=1 and
            // go.y=1, a nameless one x=1 and y=1.
            if (Type == "image") {
                const std::string Prefix = Field->Name.empty() ? "" : Field->Name + ".";
                AddPair(Query, Prefix + "x", "1");
                AddPair(Query, Prefix + "y", "1");
            } else if (!Field->Name.empty()) {
                AddPair(Query, Field->Name, Field->Value);
            }
        } else if (Field->Name.empty() || Type == "reset" || Type == "button") {
            continue;
        } else if (Type == "checkbox" || Type == "radio") {
            // A ticked box without a value of its own is sent as "on", as browsers do; an unticked
            // one leaves no pair.
            if (Field->Checked)
                AddPair(Query, Field->Name, Field->HasValue ? Field->Value : "on");
        } else if (Type != "select" || Field->HasValue) {
            // Other fields are sent even when empty; just a select without a value is left out.
            AddPair(Query, Field->Name, Field->Value);
        }
    }
    return Query;
}

// ---- TFormsParser ----

TFormsParser::TFormsParser(TFastHTMLParser* AParser) : TFastHTMLPlugIn(AParser) {
    CollectForms();
}

void TFormsParser::Execute(TFastHTMLParser&) {
    CollectForms();
}

std::string TFormsParser::BaseAddress() const {
    if (!FBaseHref.empty())
        return FBaseHref;
    return Parser() != nullptr ? Parser()->PageURL : std::string();
}

TFormData* TFormsParser::FindFormByFields(const std::vector<std::string>& Names) const {
    TFormData* Best = nullptr;
    for (const auto& Form : Forms.List()) {
        bool HasAll = true;
        for (const std::string& Name : Names) {
            // The part after a dot is dropped, so "go.x" from a sent query finds the image button
            // "go" that produced it.
            const std::string_view Field = std::string_view(Name).substr(0, Name.find('.'));
            if (Form->FindField(Field) == nullptr) {
                HasAll = false;
                break;
            }
        }
        // The form with the fewest fields fits most closely; on a tie the earlier one stays.
        if (HasAll && (Best == nullptr || Form->FieldCount() < Best->FieldCount()))
            Best = Form.get();
    }
    return Best;
}

TFormData* TFormsParser::FindFormByAction(std::string_view URL) const {
    if (URL.empty())
        return nullptr;
    const std::string Wanted = MakeAbsoluteURL(URL, BaseAddress());
    // Queries and fragments are ignored on both sides, and the last matching form wins.
    for (int I = Forms.Count() - 1; I >= 0; --I)
        if (platform::AsciiSameText(WithoutQuery(Forms[I]->Action), WithoutQuery(Wanted)))
            return Forms[I];
    return nullptr;
}

TFormData* TFormsParser::FindLoginForm() const {
    for (int I = Forms.Count() - 1; I >= 0; --I) {
        int Passwords = 0;
        int Texts = 0;
        int Submits = 0;
        for (const auto& Field : Forms[I]->Fields.List()) {
            if (Field->FieldType == "password")
                ++Passwords;
            else if (IsLoginTextField(*Field))
                ++Texts;
            else if (Field->FieldType == "submit" || Field->FieldType == "image")
                ++Submits;
        }
        // Exactly one of each is required, so a form with a second password field, as for choosing
        // a new password, does not qualify.
        if (Passwords == 1 && Texts == 1 && Submits == 1)
            return Forms[I];
    }
    return nullptr;
}

// An empty URL tells the caller that nothing was filled; IsGet and PostData then keep their old
// values.
void TFormsParser::FillLoginForm(const std::string& User, const std::string& Password, bool& IsGet,
                                 std::string& PostData, std::string& URL) {
    TFormData* Form = FindLoginForm();
    if (Form == nullptr) {
        URL.clear();
        return;
    }
    const std::string Page = Parser() != nullptr ? Parser()->PageURL : std::string();
    // This must come before any field is filled. A missing page address or an action that is not
    // absolute has no origin and is refused as well.
    if (!SameOrigin(Page, Form->Action)) {
        GetLog().Add("Login form not filled: the page " + OriginHostText(Page) + " sends it to " +
                     OriginHostText(Form->Action));
        URL.clear();
        return;
    }
    // The values stay in the form afterwards, so later queries built from it carry them too.
    for (const auto& Field : Form->Fields.List()) {
        if (IsLoginTextField(*Field)) {
            Field->Value = User;
            Field->HasValue = true;
        } else if (Field->FieldType == "password") {
            Field->Value = Password;
            Field->HasValue = true;
        }
    }
    IsGet = Form->Method == TFormData::MethodGet;
    // Index 0 is the single button that FindLoginForm insists on. For a GET form the login data
    // travels in this address.
    URL = Form->GetURL(0);
    PostData = IsGet ? std::string() : Form->GetPostData(0);
}
