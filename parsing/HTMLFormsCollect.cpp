#include "parsing/HTMLForms.h"

#include "foundation/EscapeList.h"
#include "foundation/UrlAddress.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"
#include "parsing/ParseIterator.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <memory>

// Reading the forms of a page: one walk over the tags named form, input,
// button, base, select and option in page order.

namespace {

// The identifiers of the names the walk looks at; interned once, they never
// change.
struct TFormNames {
    int Form, Input, Button, Base, Select, Option;
    int Action, Method, Href, Type, Name, Value, Checked, Selected, Disabled;
};

const TFormNames& FormNames() {
    static const TFormNames Names = [] {
        TIdentifiers& Ids = ParseFactory().Identifiers;
        return TFormNames{Ids.Add("form"),    Ids.Add("input"),    Ids.Add("button"),
                          Ids.Add("base"),    Ids.Add("select"),   Ids.Add("option"),
                          Ids.Add("action"),  Ids.Add("method"),   Ids.Add("href"),
                          Ids.Add("type"),    Ids.Add("name"),     Ids.Add("value"),
                          Ids.Add("checked"), Ids.Add("selected"), Ids.Add("disabled")};
    }();
    return Names;
}

// Text as a browser reads it: with its character references decoded.
std::string DecodedText(std::string Text) {
    if (Text.find('&') == std::string::npos)
        return Text;
    static const TEscapeList Entities;
    return Entities.DecodeEntities(Text);
}

std::string AttributeText(const TParamData& P) {
    return DecodedText(P.GetValue());
}

bool IsAsciiSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

// Leading and trailing white space dropped, inner runs made one blank: the
// value of an option without value attribute.
std::string CollapsedText(std::string_view Text) {
    std::string Result;
    bool Space = false;
    for (const char C : Text) {
        if (IsAsciiSpace(C)) {
            Space = !Result.empty();
            continue;
        }
        if (Space)
            Result += ' ';
        Space = false;
        Result += C;
    }
    return Result;
}

std::string_view TrimmedURL(std::string_view S) {
    while (!S.empty() && IsAsciiSpace(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsAsciiSpace(S.back()))
        S.remove_suffix(1);
    return S;
}

// The attributes of a tag that the walk reads, in their order; a deleted
// attribute is gone.
template <typename TVisit> void ForEachParam(const TTagData& Tag, TVisit Visit) {
    for (TParamData* P : Tag.Params)
        if (P->GetState() != msDeleted)
            Visit(*P, P->GetIdent());
}

// The state of one walk.
class TFormsWalk {
public:
    TFormsWalk(TObjectList<TFormData>& Forms, const std::string& PageURL, std::string& BaseHref)
        : FForms(Forms), FPageURL(PageURL), FBaseHref(BaseHref) {}

    void Tag(TTagData& Tag, const TParseIterator& It) {
        const TFormNames& N = FormNames();
        const bool Closing = Tag.Kind == TTagKind::Closing;
        if (Tag.Ident == N.Base) {
            if (!Closing)
                ReadBase(Tag);
        } else if (Tag.Ident == N.Form) {
            FForm = Closing ? nullptr : NewForm(Tag);
        } else if (Tag.Ident == N.Select) {
            // Any select tag ends the options of the one before.
            FSelect = nullptr;
            if (!Closing && FForm != nullptr)
                FSelect = NewSelect(Tag);
        } else if (Tag.Ident == N.Option) {
            if (!Closing && FSelect != nullptr)
                AddOption(Tag, It.TextAfterTag());
        } else if (!Closing && FForm != nullptr) {
            if (Tag.Ident == N.Input)
                AddInput(Tag);
            else if (Tag.Ident == N.Button)
                AddButton(Tag);
        }
    }

private:
    const std::string& Base() const { return FBaseHref.empty() ? FPageURL : FBaseHref; }

    void ReadBase(const TTagData& Tag) {
        for (TParamData* P : Tag.Params) {
            if (P->GetState() != msDeleted && P->GetIdent() == FormNames().Href) {
                FBaseHref = MakeAbsoluteURL(TrimmedURL(AttributeText(*P)), FPageURL);
                return;
            }
        }
    }

    TFormData* NewForm(TTagData& Tag) {
        auto Form = std::make_unique<TFormData>();
        Form->Tag = &Tag;
        std::string Action;
        ForEachParam(Tag, [&](const TParamData& P, int Ident) {
            if (Ident == FormNames().Action) {
                Action = TrimmedURL(AttributeText(P));
            } else if (Ident == FormNames().Method) {
                const std::string Method = AttributeText(P);
                Form->Method = platform::AsciiSameText(Method, "post") ? TFormData::MethodPost
                                                                       : TFormData::MethodGet;
            }
        });
        // Without an action the form goes to its own page; the fragment is
        // never sent.
        Form->Action = Action.empty() ? FPageURL : MakeAbsoluteURL(Action, Base());
        Form->Action.erase(std::min(Form->Action.find('#'), Form->Action.size()));
        return FForms[FForms.Add(std::move(Form))];
    }

    void AddInput(TTagData& Tag) {
        TFormField* Field = FForm->AddField();
        Field->Tag = &Tag;
        ForEachParam(Tag, [&](const TParamData& P, int Ident) {
            const TFormNames& N = FormNames();
            if (Ident == N.Type) {
                Field->FieldType = platform::AsciiLowerCase(AttributeText(P));
            } else if (Ident == N.Name) {
                Field->Name = AttributeText(P);
            } else if (Ident == N.Value) {
                Field->Value = AttributeText(P);
                Field->HasValue = true;
            } else if (Ident == N.Checked) {
                Field->Checked = true;
            } else if (Ident == N.Disabled) {
                Field->Disabled = true;
            }
        });
        if (Field->FieldType.empty())
            Field->FieldType = "text";
    }

    // A button submits unless its type says reset or button.
    void AddButton(TTagData& Tag) {
        AddInput(Tag);
        TFormField* Field = FForm->Fields[FForm->FieldCount() - 1];
        if (Field->FieldType != "reset" && Field->FieldType != "button")
            Field->FieldType = "submit";
    }

    TFormField* NewSelect(TTagData& Tag) {
        TFormField* Field = FForm->AddField();
        Field->Tag = &Tag;
        Field->FieldType = "select";
        ForEachParam(Tag, [&](const TParamData& P, int Ident) {
            if (Ident == FormNames().Name)
                Field->Name = AttributeText(P);
            else if (Ident == FormNames().Disabled)
                Field->Disabled = true;
        });
        FChosen = false;
        return Field;
    }

    // The select sends its last selected option, else its first option that
    // is not disabled.
    void AddOption(const TTagData& Tag, const std::string& Text) {
        bool HasValueAttr = false;
        bool Selected = false;
        bool Disabled = false;
        std::string Value;
        ForEachParam(Tag, [&](const TParamData& P, int Ident) {
            const TFormNames& N = FormNames();
            if (Ident == N.Value) {
                Value = AttributeText(P);
                HasValueAttr = true;
            } else if (Ident == N.Selected) {
                Selected = true;
            } else if (Ident == N.Disabled) {
                Disabled = true;
            }
        });
        if (HasValueAttr)
            FSelect->Options.push_back(Value);
        else
            Value = CollapsedText(DecodedText(Text));
        if (Selected || (!FChosen && !Disabled && !FSelect->HasValue)) {
            FSelect->Value = Value;
            FSelect->HasValue = true;
            FChosen = FChosen || Selected;
        }
    }

    TObjectList<TFormData>& FForms;
    const std::string& FPageURL;
    std::string& FBaseHref;
    TFormData* FForm = nullptr;
    TFormField* FSelect = nullptr;
    // The select's value came from a selected option.
    bool FChosen = false;
};

} // namespace

void TFormsParser::CollectForms() {
    Forms.Clear();
    FBaseHref.clear();
    TFastHTMLParser* Page = Parser();
    if (Page == nullptr)
        return;
    const TFormNames& N = FormNames();
    // Made for this walk and freed with it, which takes it off the parser.
    std::unique_ptr<TParseIterator> It(Page->NewIterator());
    It->FilterTagNames = true;
    It->FilterKinds = true;
    It->KindSet = {TTagKind::Opening, TTagKind::Closing, TTagKind::Closed};
    for (const int Ident : {N.Form, N.Input, N.Button, N.Base, N.Select, N.Option})
        It->AddTagIdent(Ident);
    TFormsWalk Walk(Forms, Page->PageURL, FBaseHref);
    for (bool Found = It->FindFirstTag(); Found; Found = It->FindNextTag())
        Walk.Tag(*It->CurrentTag(), *It);
}
