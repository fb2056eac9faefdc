// The link passes of the page-parser rewriter, one family of links each.
#include "foundation/AsciiCase.h"
#include "foundation/GlobalOptions.h"
#include "foundation/NetUtils.h"
#include "foundation/PathNames.h"
#include "foundation/TextScan.h"
#include "parsing/FastStripParser.h"

namespace {

// Names of <param> elements whose value is an address.
constexpr std::array<std::string_view, 12> AddressParamNames = {
    "movie",    "src",  "url",  "filename", "data", "code",
    "codebase", "href", "file", "source",   "base", "fileurl"};

constexpr TTagKindSet RealTags = {TTagKind::Opening, TTagKind::Closing, TTagKind::Closed};

bool IsBlankOrControl(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

// A string being appended to ("a" + "b.html") is a fragment, not an address.
bool IsAppended(const TParseIterator& It) {
    std::string Before = It.ExtractCharsBeforeValue(101);
    if (!Before.empty() && (Before.back() == '"' || Before.back() == '\''))
        Before.pop_back();
    while (!Before.empty() && IsBlankOrControl(Before.back()))
        Before.pop_back();
    return Before.ends_with('+') || Before.ends_with("+=");
}

int IndexOfIdent(const TTagData& Tag, int Ident) {
    for (int I = 0; I < Tag.ParamCount(); ++I) {
        const TParamData* P = Tag.Param(I);
        if (P->GetState() != msDeleted && P->GetState() != msNew && P->Ident == Ident)
            return I;
    }
    return -1;
}

} // namespace

void TFastStripParser::RewriteParam(TParseIterator* Iterator, const std::string& NewURL,
                                    bool Downloaded) {
    if (Mode != ModeRewrite)
        return;
    TParamData* P = Iterator->CurrentParam();
    if (P->GetQuoteChar() == NoQuote)
        P->SetNewQuoteChar('"');
    if (Downloaded && WriteMarkers)
        AddMarker(Iterator, NewURL, '"', "siteloomwas");
    else
        P->SetValue(NewURL);
}

void TFastStripParser::ProcessMetaRefresh() {
    TParseIterator* It = Iter(FMetaIterator);
    It->FilterTagNames = true;
    It->FilterParamNames = true;
    It->FilterKinds = true;
    It->KindSet = RealTags;
    It->AddTagName("meta");
    It->AddParamIdent(FId.HttpEquiv);
    for (bool Found = It->FindFirst(); Found; Found = It->FindNext()) {
        if (!AsciiSameText(It->CurrentParam()->GetValue(), "refresh"))
            continue;
        TTagData* Tag = It->CurrentTag();
        const int Index = It->ParamIndex + 1;
        TParamData* Next = Tag->Param(Index);
        if (Next == nullptr || Next->GetState() == msDeleted || Next->GetState() == msNew)
            continue;
        const std::string Value = Next->GetValue();
        std::string Prefix;
        std::string Target;
        if (Next->Ident == FId.Content) {
            const size_t Equals = Value.find('=');
            if (Equals == std::string::npos)
                continue;
            Prefix = Value.substr(0, Equals + 1);
            Target = UnquotedRefreshTarget(std::string_view(Value).substr(Equals + 1));
        } else if (Next->Ident == FId.Url) {
            Target = Value;
            FHandled.insert(Next);
        } else {
            continue;
        }
        std::string NewURL;
        bool Downloaded = false;
        if (!ProcessURL(nullptr, Target, std::string(), std::string(), KindStyleSheet, 0, NewURL,
                        Downloaded) ||
            Mode != ModeRewrite)
            continue;
        const bool Protect = !Downloaded && DialProtection.load() >= 4 && WriteMarkers;
        const std::string Content = Prefix + (Protect ? ProtectLink(NewURL) : NewURL);
        // The marker goes after the refresh target, not after the cursor.
        TParseIterator* Marker = It;
        const int Saved = It->ParamIndex;
        Marker->ParamIndex = Index;
        AddMarker(Marker, Content, '"', "siteloomwas");
        It->ParamIndex = Saved;
    }
}

void TFastStripParser::ProcessEntries(TTagKind Kind) {
    TParseIterator* It = Iter(Kind == TTagKind::Script ? FScriptIterator : FCSSIterator);
    It->DescendSubParams = true;
    It->FilterKinds = true;
    It->KindSet = {Kind};
    const int32_t LevelNow = DialProtection.load();
    for (bool Tag = It->FindFirstTag(); Tag; Tag = It->FindNextTag()) {
        if (It->SubIndex != -1) {
            const TTagData* Owner = FParser->Tags.Items(It->TagIndex);
            const TParamData* Holder = Owner->Param(It->ParamIndex);
            if (Holder == nullptr || Holder->GetState() == msDeleted)
                continue;
        }
        for (bool Found = It->FindFirstParam(); Found; Found = It->FindNextParam()) {
            TParamData* Entry = It->CurrentParam();
            if (Kind == TTagKind::Script) {
                const std::string Value = StripProtectedPrefix(Entry->GetValue());
                if (!LooksLikeURL(Value) || IsAppended(*It))
                    continue;
            }
            std::string NewURL;
            bool Downloaded = false;
            if (!ProcessURL(It, std::string(), std::string(), std::string(), KindStyleSheet, 0,
                            NewURL, Downloaded) ||
                Mode != ModeRewrite)
                continue;
            if (!Downloaded && LevelNow >= 3 && WriteMarkers)
                NewURL = ProtectLink(NewURL);
            if (NewURL != Entry->GetValue())
                Entry->SetValue(NewURL);
        }
    }
}

void TFastStripParser::ProcessScripts() {
    ProcessEntries(TTagKind::Script);
}

void TFastStripParser::ProcessCSS() {
    ProcessEntries(TTagKind::CSS);
}

void TFastStripParser::ProcessApplet() {
    TParseIterator* It = Iter(FAppletIterator);
    It->FilterTagNames = true;
    It->FilterKinds = true;
    It->KindSet = RealTags;
    It->AddTagName("applet");
    for (bool Found = It->FindFirstTag(); Found; Found = It->FindNextTag()) {
        TTagData* Tag = It->CurrentTag();
        const int Saved = It->ParamIndex;
        std::string Base = PageURL;
        std::string LocalBase = OutputURL();
        const int CodebaseIndex = IndexOfIdent(*Tag, FId.Codebase);
        if (CodebaseIndex >= 0) {
            const std::string Absolute =
                MakeAbsoluteURL(Tag->Param(CodebaseIndex)->GetValue(), PageURL);
            const std::string LocalName = URLToLocalFileName(Absolute, LocalRoot, RemoteRoot);
            if (!LocalName.empty()) {
                LocalBase = LocalFileURL(LocalName);
                if (Mode == ModeRewrite) {
                    const std::string Relative =
                        EscapeLocalLink(ExtractRelativeURL(LocalBase, OutputURL()));
                    It->ParamIndex = CodebaseIndex;
                    if (WriteMarkers)
                        AddMarker(It, Relative, '"', "siteloomwas");
                    else
                        Tag->Param(CodebaseIndex)->SetValue(Relative);
                }
            }
            Base = Absolute;
        }
        // Looked up after the codebase marker went in before it.
        const int Code = IndexOfIdent(*Tag, FId.Code);
        if (Code >= 0) {
            TResolvedLink Link;
            Link.Absolute = MakeAbsoluteURL(Tag->Param(Code)->GetValue(), Base);
            if (AsciiStartsText(Link.Absolute, "http://") ||
                AsciiStartsText(Link.Absolute, "https://")) {
                Link.LocalName = URLToLocalFileName(Link.Absolute, LocalRoot, RemoteRoot);
                It->ParamIndex = Code;
                if (Mode == ModeRewrite) {
                    std::string NewURL;
                    if (TranslateResolved(Link, std::string(), false, NewURL, LocalBase)) {
                        if (WriteMarkers)
                            AddMarker(It, NewURL, '"', "siteloomwas");
                        else
                            Tag->Param(Code)->SetValue(NewURL);
                    } else if (WriteMarkers) {
                        DisableLink(It);
                    }
                } else {
                    ReportResolved(Link, std::string(), false, 0, std::string());
                }
            }
        }
        It->ParamIndex = Saved;
    }
}

bool TFastStripParser::IsEmbedLink(const TTagData* Tag, const TParamData* P) const {
    if (Tag->Ident == FId.Embed)
        return P->Ident == FId.Src;
    if (Tag->Ident != FId.Param || P->Ident != FId.Value)
        return false;
    const int NameIndex = IndexOfIdent(*Tag, FId.Name);
    if (NameIndex >= 0) {
        const std::string Name = Tag->Param(NameIndex)->GetValue();
        for (std::string_view Known : AddressParamNames)
            if (AsciiSameText(Name, Known))
                return true;
    }
    return LooksLikeURL(P->GetValue());
}

void TFastStripParser::ProcessEmbed() {
    TParseIterator* It = Iter(FEmbedIterator);
    It->FilterTagNames = true;
    It->FilterParamNames = true;
    It->FilterKinds = true;
    It->KindSet = RealTags;
    It->AddTagName("param");
    It->AddTagName("embed");
    It->AddParamIdent(FId.Value);
    It->AddParamIdent(FId.Src);
    for (bool Found = It->FindFirst(); Found; Found = It->FindNext()) {
        if (!IsEmbedLink(It->CurrentTag(), It->CurrentParam()))
            continue;
        std::string NewURL;
        bool Downloaded = false;
        if (ProcessURL(It, std::string(), std::string(), std::string(), KindStyleSheet, 0, NewURL,
                       Downloaded))
            RewriteParam(It, NewURL, Downloaded);
    }
}

bool TFastStripParser::IsHandledElsewhere(const TTagData* Tag, const TParamData* P) const {
    if (Tag->Ident == FId.Applet && (P->Ident == FId.Code || P->Ident == FId.Codebase))
        return true;
    if (Tag->Ident == FId.Embed && P->Ident == FId.Src)
        return true;
    return FHandled.contains(P);
}

void TFastStripParser::ProcessLinks() {
    TParseIterator* It = Iter(FLinksIterator);
    It->FilterParamNames = true;
    It->FilterKinds = true;
    It->KindSet = RealTags;
    for (std::string_view Name : LinkAttributeNames)
        It->AddParamName(Name);
    const int32_t LevelNow = DialProtection.load();
    for (bool Found = It->FindFirst(); Found; Found = It->FindNext()) {
        TTagData* Tag = It->CurrentTag();
        TParamData* P = It->CurrentParam();
        if (IsHandledElsewhere(Tag, P))
            continue;
        const std::string Value = StripProtectedPrefix(P->GetValue());
        if (!IsProcessableLink(Value)) {
            if (Mode == ModeRewrite && !IsMailTo(Value) && !Value.empty() && Value.front() != '#' &&
                LevelNow >= 1)
                P->SetValue(ProtectLink(Value));
            continue;
        }
        std::string NewURL;
        bool Downloaded = false;
        if (!ProcessURL(It, std::string(), std::string(), std::string(), KindStyleSheet, 0, NewURL,
                        Downloaded) ||
            Mode != ModeRewrite)
            continue;
        if (P->GetQuoteChar() == NoQuote)
            P->SetNewQuoteChar('"');
        if (!Downloaded) {
            P->SetValue(NewURL);
            DialProtectLink(It, NewURL);
        } else if (Tag->Ident == FId.Base && P->GetIdent() == FId.Href) {
            DisableLink(It);
        } else if (WriteMarkers) {
            AddMarker(It, NewURL, '"', "siteloomwas");
        } else {
            P->SetValue(NewURL);
        }
    }
}

void TFastStripParser::ProcessForms() {
    TParseIterator* It = Iter(FFormsIterator);
    It->FilterTagNames = true;
    It->FilterParamNames = true;
    It->FilterKinds = true;
    It->KindSet = RealTags;
    It->AddTagName("form");
    It->AddParamIdent(FId.Action);
    for (bool Found = It->FindFirst(); Found; Found = It->FindNext()) {
        std::string NewURL;
        bool Downloaded = false;
        if (ProcessURL(It, std::string(), std::string(), std::string(), KindStyleSheet, 0, NewURL,
                       Downloaded))
            RewriteParam(It, NewURL, Downloaded);
    }
}
