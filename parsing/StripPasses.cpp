// The link passes of the page-parser rewriter, one family of links each.
#include "foundation/GlobalOptions.h"
#include "foundation/PathNames.h"
#include "foundation/ScriptMarkup.h"
#include "foundation/TextScan.h"
#include "parsing/FastStripParser.h"
#include "platform/ByteText.h"

namespace {

// Names of <param> elements whose value is an address.
constexpr std::array<std::string_view, 12> AddressParamNames = {
    "movie",    "src",  "url",  "filename", "data", "code",
    "codebase", "href", "file", "source",   "base", "fileurl"};

// A string being appended to ("a" + "b.html") is a fragment, not an address.
bool IsAppended(const TParseIterator& It) {
    std::string_view Before = It.CharsBeforeValue(101);
    if (!Before.empty() && (Before.back() == '"' || Before.back() == '\''))
        Before.remove_suffix(1);
    while (!Before.empty() && platform::IsBlankOrControl(Before.back()))
        Before.remove_suffix(1);
    return Before.ends_with('+') || Before.ends_with("+=");
}

// The contents of the string before the current one in its script.
std::string_view PreviousString(const TParseIterator& It) {
    const TTagData* List = It.CurrentTag();
    const int Index = It.SubIndex == -1 ? It.ParamIndex : It.SubIndex;
    if (List == nullptr || Index <= 0 || Index > List->ParamCount())
        return {};
    return List->Params[Index - 1]->RawValue();
}

int IndexOfIdent(const TTagData& Tag, int Ident) {
    for (int I = 0; I < Tag.ParamCount(); ++I) {
        const TParamData* P = Tag.Params[I];
        if (P->GetState() != msDeleted && P->GetState() != msNew && P->Ident == Ident)
            return I;
    }
    return -1;
}

} // namespace

// The passes send every link of a parameter the same way: of the kind that
// counts a refresh target as navigational, with no post data and no flags.
bool TFastStripParser::ProcessParamURL(TParseIterator* Iterator, std::string& NewURL,
                                       bool& Downloaded) {
    return ProcessURL(Iterator, std::string(), std::string(), std::string(), KindStyleSheet, 0,
                      NewURL, Downloaded);
}

void TFastStripParser::RewriteParam(TParseIterator* Iterator, const std::string& NewURL,
                                    bool Downloaded) {
    if (Mode != ModeRewrite)
        return;
    TParamData* P = Iterator->CurrentParam();
    const bool Mark = Downloaded && WriteMarkers;
    if (Mark && !FitsInMarker(P->RawValue()))
        return;
    if (P->GetQuoteChar() == NoQuote)
        P->SetNewQuoteChar('"');
    if (Mark)
        AddMarker(Iterator, NewURL, '"', "siteloomwas");
    else
        P->SetValue(NewURL);
}

void TFastStripParser::MetaRefreshPass() {
    TParseIterator* It = FMetaIterator.get();
    for (int TagIndex : FPassTags[TPassTags::Meta])
        for (bool Found = It->FindFirstParamAt(TagIndex); Found; Found = It->FindNextParam()) {
            if (!platform::AsciiSameText(It->CurrentParam()->RawValue(), "refresh"))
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
            if (!ProcessURL(nullptr, Target, std::string(), std::string(), KindStyleSheet, 0,
                            NewURL, Downloaded) ||
                Mode != ModeRewrite)
                continue;
            const bool Protect = !Downloaded && ProtectionLevel() >= 4 && WriteMarkers;
            const std::string Content = Prefix + (Protect ? ProtectLink(NewURL) : NewURL);
            // The marker goes after the refresh target, not after the cursor.
            TParseIterator* Marker = It;
            const int Saved = It->ParamIndex;
            Marker->ParamIndex = Index;
            AddMarker(Marker, Content, '"', "siteloomwas");
            It->ParamIndex = Saved;
        }
}

void TFastStripParser::EntriesPass(TTagKind Kind) {
    const bool Scripts = Kind == TTagKind::Script;
    TParseIterator* It = Scripts ? FScriptIterator.get() : FCSSIterator.get();
    const int32_t LevelNow = ProtectionLevel();
    // One buffer for every link: its capacity is kept from link to link.
    std::string NewURL;
    for (int TagIndex : FPassTags[Scripts ? TPassTags::Scripts : TPassTags::CSS])
        for (bool Tag = It->FindFirstTagAt(TagIndex); Tag; Tag = It->FindNextInTag()) {
            if (It->SubIndex != -1) {
                const TParamData* Holder = FParser->Tags[It->TagIndex]->Params[It->ParamIndex];
                if (Holder->GetState() == msDeleted)
                    continue;
            }
            for (bool Found = It->FindFirstParam(); Found; Found = It->FindNextParam()) {
                TParamData* Entry = It->CurrentParam();
                // A string of HTML markup that the script writes names files
                // in its attributes: each is a guess, as a string is. They
                // are only found, never rewritten: the part the script
                // computes may stand before them.
                if (Scripts && Mode != ModeRewrite &&
                    !LooksLikeURL(WithoutProtectedPrefix(Entry->RawValue()))) {
                    bool Stored = false;
                    for (std::string_view Address :
                         MarkupAddresses(Entry->RawValue(), PreviousString(*It)))
                        if (LooksLikeURL(Address))
                            ProcessURL(nullptr, std::string(Address), std::string(), std::string(),
                                       KindPage, TLinkFlag::Guess | TLinkFlag::ReadIfPage, NewURL,
                                       Stored);
                    continue;
                }
                // A string with the mark of the dial-protection script is that
                // script's text (or reads like it): never an address.
                if (Scripts && (!LooksLikeURL(WithoutProtectedPrefix(Entry->RawValue())) ||
                                HoldsDialProtectMark(Entry->RawValue()) || IsAppended(*It)))
                    continue;
                bool Downloaded = false;
                if (!ProcessParamURL(It, NewURL, Downloaded) || Mode != ModeRewrite)
                    continue;
                const bool Protect = !Downloaded && LevelNow >= 3 && WriteMarkers;
                // A name in a script that names no stored file was a guess
                // that did not hold (a selector "div.body", a document name
                // of a search index): the script keeps it as it was, unless
                // an earlier run protected it.
                if (Scripts && !Downloaded && !Protect &&
                    WithoutProtectedPrefix(Entry->RawValue()).size() == Entry->RawValue().size())
                    continue;
                if (Protect)
                    NewURL = ProtectLink(NewURL);
                // What is written stays inside the string's quotes.
                if (Scripts && NewURL.find_first_of("\"'\\<>") != std::string::npos)
                    NewURL = EncodeAddressForScript(NewURL);
                std::string Unescaped;
                if (NewURL != Entry->ValueView(Unescaped))
                    Entry->SetValue(NewURL);
            }
        }
}

void TFastStripParser::AppletPass() {
    TParseIterator* It = FAppletIterator.get();
    for (int TagIndex : FPassTags[TPassTags::Applet])
        for (bool Found = It->FindFirstTagAt(TagIndex); Found; Found = It->FindNextInTag()) {
            TTagData* Tag = It->CurrentTag();
            const int Saved = It->ParamIndex;
            std::string Base = PageURL;
            std::string LocalBase = OutputURL();
            const int CodebaseIndex = IndexOfIdent(*Tag, FId.Codebase);
            if (CodebaseIndex >= 0) {
                TResolvedLink Folder;
                ResolveAgainst(Tag->Param(CodebaseIndex)->GetValue(), PageURL, Folder);
                if (!Folder.LocalName.empty()) {
                    LocalBase = LocalFileURL(Folder.LocalName);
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
                Base = Folder.Absolute;
            }
            // Looked up after the codebase marker went in before it.
            const int Code = IndexOfIdent(*Tag, FId.Code);
            if (Code >= 0) {
                TResolvedLink Link;
                if (ResolveAgainst(Tag->Param(Code)->GetValue(), Base, Link)) {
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
        const std::string_view Name = Tag->Params[NameIndex]->RawValue();
        for (std::string_view Known : AddressParamNames)
            if (platform::AsciiSameText(Name, Known))
                return true;
    }
    return LooksLikeURL(P->RawValue());
}

void TFastStripParser::EmbedPass() {
    TParseIterator* It = FEmbedIterator.get();
    for (int TagIndex : FPassTags[TPassTags::Embed])
        for (bool Found = It->FindFirstParamAt(TagIndex); Found; Found = It->FindNextParam()) {
            if (!IsEmbedLink(It->CurrentTag(), It->CurrentParam()))
                continue;
            std::string NewURL;
            bool Downloaded = false;
            if (ProcessParamURL(It, NewURL, Downloaded))
                RewriteParam(It, NewURL, Downloaded);
        }
}

bool TFastStripParser::IsHandledElsewhere(const TTagData* Tag, const TParamData* P) const {
    if (Tag->Ident == FId.Applet && (P->Ident == FId.Code || P->Ident == FId.Codebase))
        return true;
    if (Tag->Ident == FId.Embed && P->Ident == FId.Src)
        return true;
    return !FHandled.empty() && FHandled.contains(P);
}

void TFastStripParser::LinksPass() {
    AddLinkNames(true);
    TParseIterator* It = FLinksIterator.get();
    const int32_t LevelNow = ProtectionLevel();
    // One buffer for every link: its capacity is kept from link to link.
    std::string NewURL;
    for (int TagIndex : FPassTags[TPassTags::Links])
        for (bool Found = It->FindFirstParamAt(TagIndex); Found; Found = It->FindNextParam()) {
            TTagData* Tag = It->CurrentTag();
            TParamData* P = It->CurrentParam();
            if (IsHandledElsewhere(Tag, P))
                continue;
            const std::string_view Value = WithoutProtectedPrefix(P->RawValue());
            if (!IsProcessableLink(Value)) {
                if (Mode == ModeRewrite && !IsMailTo(Value) && !Value.empty() &&
                    Value.front() != '#' && LevelNow >= 1)
                    P->SetValue(ProtectLink(Value));
                continue;
            }
            bool Downloaded = false;
            if (!ProcessParamURL(It, NewURL, Downloaded) || Mode != ModeRewrite)
                continue;
            // What a marker cannot keep is not replaced.
            const bool IsBaseHref = Tag->Ident == FId.Base && P->GetIdent() == FId.Href;
            if ((IsBaseHref || (Downloaded && WriteMarkers)) && !FitsInMarker(P->RawValue()))
                continue;
            if (P->GetQuoteChar() == NoQuote)
                P->SetNewQuoteChar('"');
            if (IsBaseHref) {
                // A base would send every relative link of the copy back to
                // the site, whether or not its own address was stored: it is
                // disabled, and the next run resolves against it again.
                DisableLink(It);
            } else if (!Downloaded) {
                P->SetValue(NewURL);
                DialProtectLink(It, NewURL);
            } else if (WriteMarkers) {
                AddMarker(It, NewURL, '"', "siteloomwas");
            } else {
                P->SetValue(NewURL);
            }
        }
}

void TFastStripParser::FormsPass() {
    TParseIterator* It = FFormsIterator.get();
    for (int TagIndex : FPassTags[TPassTags::Forms])
        for (bool Found = It->FindFirstParamAt(TagIndex); Found; Found = It->FindNextParam()) {
            std::string NewURL;
            bool Downloaded = false;
            if (ProcessParamURL(It, NewURL, Downloaded))
                RewriteParam(It, NewURL, Downloaded);
        }
}
