// Marker attributes and dial protection of the page-parser rewriter.
#include "foundation/GlobalOptions.h"
#include "foundation/StringUtil.h"
#include "parsing/FastStripParser.h"
#include "platform/ByteText.h"

#include <algorithm>

namespace {

constexpr std::string_view DialProtectMark = "Dial Protect";

// The quote a marker holding Value is written with. A marker always carries a
// quote when it has a value: restoring a bare value gives the attribute the
// marker's quote, so a later run writes the same bytes. It is the attribute's
// own quote, or the other one when the value holds that quote, so the value is
// written as it is and restores exactly. A value that holds both quotes
// cannot be kept that way: NoQuote.
char MarkerQuote(const TParamData& P, std::string_view Value) {
    const char Own = P.GetQuoteChar() != NoQuote ? P.GetQuoteChar() : '"';
    const char Other = Own == '"' ? '\'' : '"';
    if (Value.find(Own) == std::string_view::npos)
        return Own;
    return Value.find(Other) == std::string_view::npos ? Other : NoQuote;
}

TParamData* InsertAfter(TTagData* Tag, int Index, std::string_view Name, const std::string& Value,
                        char Quote) {
    TParamData* M = Tag->InsertParam(Index + 1);
    M->SetNewName(std::string(Name));
    M->SetValue(Value);
    M->SetNewQuoteChar(Quote);
    return M;
}

// Deletes the marker at Index with the blank that was written before it when
// it was inserted, which the text now counts to the end of the parameter
// before it. Rewritten again, that parameter then keeps the blanks it had
// before, and a new marker written behind it makes the same text. The blank
// is taken only where one still separates that parameter from what follows
// (a marker written by hand may have no blank of ours before it).
void DeleteMarker(TTagData& Tag, int Index) {
    TParamData* M = Tag.Param(Index);
    TParamData* Before = Tag.Param(Index - 1);
    const std::string& Text = Tag.Parser->Text();
    const auto IsBlank = [&Text](int64_t At) {
        return static_cast<unsigned char>(Text[static_cast<size_t>(At)]) <= 32;
    };
    if (Before != nullptr && M->Offset > 0 && Before->Offset + Before->Length == M->Offset &&
        Before->Length > Before->NameLength && IsBlank(M->Offset - 1)) {
        const bool Last = Tag.Param(Index + 1) == nullptr;
        const bool TwoBlanks = Before->Length > Before->NameLength + 1 && IsBlank(M->Offset - 2);
        if (Last || TwoBlanks) {
            --Before->Length;
            --M->Offset;
            ++M->Length;
        }
    }
    M->Delete();
}

// An event or style attribute: the page parser reads its value as a script
// or a style sheet.
bool ReadsAsList(const TParamData& P) {
    if (P.Offset < 0 || P.Tag == nullptr || P.Tag->Parser == nullptr)
        return false;
    const std::string_view Name =
        std::string_view(P.Tag->Parser->Text())
            .substr(static_cast<size_t>(P.Offset), static_cast<size_t>(P.NameLength));
    return (Name.size() >= 3 && platform::AsciiSameText(Name.substr(0, 2), "on")) ||
           platform::AsciiSameText(Name, "style");
}

std::string CurrentName(const TParamData& P) {
    return !P.NewName.empty() ? P.NewName.str() : ParseFactory().Identifiers.Names(P.GetIdent());
}

} // namespace

bool TFastStripParser::IsMarkerIdent(int Ident) const {
    return Ident == FId.SiteloomWas || Ident == FId.SiteloomLinkWas ||
           Ident == FId.SiteloomAttrWas || Ident == FId.SiteloomNew;
}

bool TFastStripParser::HoldsDialProtectMark(std::string_view Value) {
    return Value.find(DialProtectMark) != std::string_view::npos;
}

bool TFastStripParser::FitsInMarker(std::string_view Value) {
    return Value.find('"') == std::string_view::npos || Value.find('\'') == std::string_view::npos;
}

std::string TFastStripParser::ConfirmationScript(std::string_view Address) {
    const std::string A = EncodeAddressForScript(Address);
    return "if(confirm('Quillfen Dial Protection\\n\\nAre you sure you want to open the page " + A +
           "?\\n\\n(To alter dial protection settings open Options|options in Quillfen)')) "
           "{href='" +
           EscapeQuotes(A) + "'}else{href='javascript:void(0)'}";
}

bool TFastStripParser::AddMarker(TParseIterator* Iterator, const std::string& NewValue, char Quote,
                                 std::string_view MarkerName) {
    TParamData* P = Iterator->CurrentParam();
    TTagData* Tag = Iterator->CurrentTag();
    if (P == nullptr || Tag == nullptr)
        return false;
    const std::string Old = P->GetValue();
    const char Kept = MarkerQuote(*P, Old);
    if (Kept == NoQuote)
        return false;
    InsertAfter(Tag, Iterator->ParamIndex, MarkerName, Old, Kept);
    if (!Old.empty()) {
        P->SetValue(NewValue);
        P->SetNewQuoteChar(Quote);
    }
    Iterator->Skip(1);
    return true;
}

bool TFastStripParser::DisableLink(TParseIterator* Iterator) {
    TParamData* P = Iterator->CurrentParam();
    TTagData* Tag = Iterator->CurrentTag();
    // An empty address loads nothing; and the marker could not give the
    // attribute back its missing value on the next run.
    if (P == nullptr || Tag == nullptr || P->RawValue().empty())
        return false;
    const std::string Old = P->GetValue();
    const char Kept = MarkerQuote(*P, Old);
    if (Kept == NoQuote)
        return false;
    InsertAfter(Tag, Iterator->ParamIndex, "siteloomlinkwas", Old, Kept);
    P->SetValue(CurrentName(*P));
    P->SetNewName("siteloomattrwas");
    P->SetNewQuoteChar('"');
    Iterator->Skip(1);
    return true;
}

void TFastStripParser::DialProtectLink(TParseIterator* Iterator, const std::string& Address) {
    if (!WriteMarkers)
        return;
    const TParamData* P = Iterator->CurrentParam();
    if (P == nullptr)
        return;
    const int32_t LevelNow = ProtectionLevel();
    if (P->GetIdent() != FId.Href) {
        if (LevelNow >= 2)
            DisableLink(Iterator);
        return;
    }
    if (LevelNow < 4)
        return;
    if (!AddMarker(Iterator, "Dial Protected", '"', "siteloomwas"))
        return;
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
            // A marker this rewriter cannot have written is left as it stands.
            if ((Id == FId.SiteloomWas || Id == FId.SiteloomLinkWas) &&
                !FitsInMarker(M->RawValue()))
                continue;
            if (Id == FId.SiteloomAttrWas && !IsMarkedName(M->RawValue()))
                continue;
            if (Id == FId.SiteloomWas || Id == FId.SiteloomLinkWas) {
                TParamData* Target = Before;
                const TParamData* Next = Tag->Param(I + 1);
                const bool AttrFollows = Next != nullptr && Next->Ident == FId.SiteloomAttrWas;
                // The confirmation script of a defused link stands between the
                // link and its marker; it is deleted by now. Another onclick is
                // an attribute like any other.
                if (Id == FId.SiteloomLinkWas && !AttrFollows && Before != nullptr &&
                    Before->Ident == FId.OnClick && Before->GetState() == msDeleted)
                    Target = I > 1 ? Tag->Param(I - 2) : nullptr;
                // A script or style sheet is never replaced, so a marker after
                // one was not written here; its value would not be read as one.
                // Nor after a marker left as it stands.
                if (Target != nullptr && Target->GetState() != msDeleted &&
                    (ReadsAsList(*Target) || IsMarkerIdent(Target->Ident)))
                    continue;
                // A marker standing after another marker has no attribute to give
                // its value back to.
                if (Target != nullptr && Target->GetState() != msDeleted) {
                    Target->SetValue(M->GetValue());
                    Target->SetNewQuoteChar(M->GetQuoteChar());
                }
                DeleteMarker(*Tag, I);
            } else if (Id == FId.SiteloomAttrWas) {
                // The attribute gets its former name back; the iterators of the
                // passes match names as read, so the name as read changes too.
                const int Former = ParseFactory().Identifiers.Add(M->RawValue());
                M->SetNewIdent(Former);
                M->Ident = Former;
                M->NewQuoteChar = NoQuote;
                Renamed = true;
            } else if (Id == FId.SiteloomNew) {
                DeleteMarker(*Tag, I);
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
                // Cut until nothing is left to cut, so that the next run finds
                // nothing to do: the text after the first "=" may hold the mark
                // and an "=" again.
                std::string_view Value = S->RawValue();
                while (Value.find(DialProtectMark) != std::string_view::npos &&
                       Value.find('=') != std::string_view::npos)
                    Value.remove_prefix(Value.find('=') + 1);
                // Text the writer would have to encode would read as other text
                // (and perhaps as an address) next time: it stays as it is.
                const bool Plain = std::none_of(Value.begin(), Value.end(), [](char C) {
                    return C == '"' || C == '\'' || C == '\\' || C == '<' || C == '>' ||
                           static_cast<unsigned char>(C) < 32;
                });
                if (Plain && Value.size() != S->RawValue().size())
                    S->SetValue(std::string(Value));
            }
        }
}
