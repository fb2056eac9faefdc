// Marker attributes and dial protection of the page-parser rewriter.
#include "foundation/GlobalOptions.h"
#include "foundation/StringUtil.h"
#include "parsing/FastStripParser.h"

namespace {

constexpr std::string_view DialProtectMark = "Dial Protect";

// A marker always carries a quote when it has a value: restoring a bare value
// gives the attribute the marker's quote, so a later run writes the same bytes.
char MarkerQuote(const TParamData& P) {
    return P.GetQuoteChar() != NoQuote ? P.GetQuoteChar() : '"';
}

TParamData* InsertAfter(TTagData* Tag, int Index, std::string_view Name, const std::string& Value,
                        char Quote) {
    TParamData* M = Tag->InsertParam(Index + 1);
    M->SetNewName(std::string(Name));
    M->SetValue(Value);
    M->SetNewQuoteChar(Quote);
    return M;
}

std::string CurrentName(const TParamData& P) {
    return !P.NewName.empty() ? P.NewName : ParseFactory().Identifiers.Names(P.GetIdent());
}

} // namespace

std::string TFastStripParser::ConfirmationScript(std::string_view Address) {
    const std::string A = EncodeAddressForScript(Address);
    return "if(confirm('Quillfen Dial Protection\\n\\nAre you sure you want to open the page " + A +
           "?\\n\\n(To alter dial protection settings open Options|options in Quillfen)')) "
           "{href='" +
           EscapeQuotes(A) + "'}else{href='javascript:void(0)'}";
}

void TFastStripParser::AddMarker(TParseIterator* Iterator, const std::string& NewValue, char Quote,
                                 std::string_view MarkerName) {
    TParamData* P = Iterator->CurrentParam();
    TTagData* Tag = Iterator->CurrentTag();
    if (P == nullptr || Tag == nullptr)
        return;
    const std::string Old = P->GetValue();
    InsertAfter(Tag, Iterator->ParamIndex, MarkerName, Old, MarkerQuote(*P));
    if (!Old.empty()) {
        P->SetValue(NewValue);
        P->SetNewQuoteChar(Quote);
    }
    Iterator->Skip(1);
}

void TFastStripParser::DisableLink(TParseIterator* Iterator) {
    TParamData* P = Iterator->CurrentParam();
    TTagData* Tag = Iterator->CurrentTag();
    if (P == nullptr || Tag == nullptr)
        return;
    InsertAfter(Tag, Iterator->ParamIndex, "siteloomlinkwas", P->GetValue(), MarkerQuote(*P));
    P->SetValue(CurrentName(*P));
    P->SetNewName("siteloomattrwas");
    P->SetNewQuoteChar('"');
    Iterator->Skip(1);
}

void TFastStripParser::DialProtectLink(TParseIterator* Iterator, const std::string& Address) {
    if (!WriteMarkers)
        return;
    const TParamData* P = Iterator->CurrentParam();
    if (P == nullptr)
        return;
    const int32_t LevelNow = DialProtection.load();
    if (P->GetIdent() != FId.Href) {
        if (LevelNow >= 2)
            DisableLink(Iterator);
        return;
    }
    if (LevelNow < 4)
        return;
    AddMarker(Iterator, "Dial Protected", '"', "siteloomwas");
    InsertAfter(Iterator->CurrentTag(), Iterator->ParamIndex, "onclick",
                ConfirmationScript(Address), '"');
    Iterator->Skip(1);
}

void TFastStripParser::RemoveMarkersPass() {
    TParseIterator* It = FMarkersIterator.get();
    bool Renamed = false;
    for (int TagIndex : FPassTags[TPassTags::Markers])
        for (bool Found = It->FindFirstParamAt(TagIndex); Found; Found = It->FindNextParam()) {
            TTagData* Tag = It->CurrentTag();
            TParamData* M = It->CurrentParam();
            const int I = It->ParamIndex;
            TParamData* Before = I > 0 ? Tag->Param(I - 1) : nullptr;
            const int Id = M->Ident;
            if (Id == FId.SiteloomWas || Id == FId.SiteloomLinkWas) {
                TParamData* Target = Before;
                const TParamData* Next = Tag->Param(I + 1);
                const bool AttrFollows = Next != nullptr && Next->Ident == FId.SiteloomAttrWas;
                if (Id == FId.SiteloomLinkWas && !AttrFollows && Before != nullptr &&
                    Before->Ident == FId.OnClick)
                    Target = I > 1 ? Tag->Param(I - 2) : nullptr;
                if (Target != nullptr) {
                    Target->SetValue(M->GetValue());
                    Target->SetNewQuoteChar(M->GetQuoteChar());
                }
                M->Delete();
            } else if (Id == FId.SiteloomAttrWas) {
                // The attribute gets its former name back; the iterators of the
                // passes match names as read, so the name as read changes too.
                const int Former = ParseFactory().Identifiers.Add(M->RawValue());
                M->SetNewIdent(Former);
                M->Ident = Former;
                M->NewQuoteChar = NoQuote;
                Renamed = true;
            } else if (Id == FId.SiteloomNew) {
                M->Delete();
                if (Before != nullptr)
                    Before->Delete();
            } else if (M->RawValue().find(DialProtectMark) != std::string_view::npos) {
                M->Delete();
            }
        }
    // A restored name may make its tag one of a later pass.
    if (Renamed)
        CollectPassTags();
}

void TFastStripParser::RemoveDialProtectPass() {
    TParseIterator* It = FScriptIterator.get();
    for (int TagIndex : FPassTags[TPassTags::Scripts])
        for (bool Tag = It->FindFirstTagAt(TagIndex); Tag; Tag = It->FindNextInTag()) {
            for (bool Found = It->FindFirstParam(); Found; Found = It->FindNextParam()) {
                TParamData* S = It->CurrentParam();
                if (S->RawValue().find(DialProtectMark) == std::string_view::npos)
                    continue;
                const std::string Value = S->GetValue();
                const size_t Equals = Value.find('=');
                S->SetValue(Equals == std::string::npos ? Value : Value.substr(Equals + 1));
            }
        }
}
