#include "parsing/FastStripParser.h"

#include "foundation/TextScan.h"
#include "parsing/OutputDocument.h"
#include "platform/ByteText.h"

namespace {

constexpr TTagKindSet RealTags = {TTagKind::Opening, TTagKind::Closing, TTagKind::Closed};

// A walk over the lists of script strings or style addresses, those under
// event and style attributes included.
std::unique_ptr<TParseIterator> NewListWalk(TFastHTMLParser& Parser, TTagKind Kind) {
    std::unique_ptr<TParseIterator> It(Parser.NewIterator());
    It->DescendSubParams = true;
    It->FilterKinds = true;
    It->KindSet = {Kind};
    return It;
}

} // namespace

TFastStripParser::TFastStripParser() : FParser(std::make_unique<TFastHTMLParser>()) {
    TIdentifiers& Names = ParseFactory().Identifiers;
    FId.Href = Names.Add("href");
    FId.Link = Names.Add("link");
    FId.Base = Names.Add("base");
    FId.Code = Names.Add("code");
    FId.Codebase = Names.Add("codebase");
    FId.Script = Names.Add("script");
    FId.Frame = Names.Add("frame");
    FId.Src = Names.Add("src");
    FId.SiteloomWas = Names.Add("siteloomwas");
    FId.SiteloomLinkWas = Names.Add("siteloomlinkwas");
    FId.SiteloomAttrWas = Names.Add("siteloomattrwas");
    FId.SiteloomNew = Names.Add("siteloomnew");
    FId.OnClick = Names.Add("onclick");
    FId.Meta = Names.Add("meta");
    FId.HttpEquiv = Names.Add("http-equiv");
    FId.Content = Names.Add("content");
    FId.Url = Names.Add("url");
    FId.Applet = Names.Add("applet");
    FId.Embed = Names.Add("embed");
    FId.Param = Names.Add("param");
    FId.Value = Names.Add("value");
    FId.Name = Names.Add("name");
    FId.Form = Names.Add("form");
    FId.Action = Names.Add("action");

    FMarkersIterator = NewParamWalk(
        TPassTags::Markers, {},
        {FId.SiteloomWas, FId.SiteloomLinkWas, FId.SiteloomAttrWas, FId.SiteloomNew, FId.OnClick});
    FMetaIterator = NewParamWalk(TPassTags::Meta, {FId.Meta}, {FId.HttpEquiv});
    FScriptIterator = NewListWalk(*FParser, TTagKind::Script);
    FCSSIterator = NewListWalk(*FParser, TTagKind::CSS);
    FAppletIterator.reset(FParser->NewIterator());
    FAppletIterator->FilterTagNames = true;
    FAppletIterator->FilterKinds = true;
    FAppletIterator->KindSet = RealTags;
    FAppletIterator->AddTagIdent(FId.Applet);
    FPassTags.AddTagName(TPassTags::Applet, FId.Applet);
    FEmbedIterator = NewParamWalk(TPassTags::Embed, {FId.Param, FId.Embed}, {FId.Value, FId.Src});
    FLinksIterator = NewParamWalk(TPassTags::Links, {}, {});
    FLinkIdents.fill(-1);
    AddLinkNames(false);
    FFormsIterator = NewParamWalk(TPassTags::Forms, {FId.Form}, {FId.Action});
}

std::unique_ptr<TParseIterator>
TFastStripParser::NewParamWalk(TPassTags::TPass Pass, std::initializer_list<int> TagIdents,
                               std::initializer_list<int> ParamIdents) {
    std::unique_ptr<TParseIterator> It(FParser->NewIterator());
    It->FilterTagNames = TagIdents.size() > 0;
    It->FilterParamNames = true;
    It->FilterKinds = true;
    It->KindSet = RealTags;
    for (int Ident : TagIdents) {
        It->AddTagIdent(Ident);
        FPassTags.AddTagName(Pass, Ident);
    }
    for (int Ident : ParamIdents) {
        It->AddParamIdent(Ident);
        FPassTags.AddParamName(Pass, Ident);
    }
    return It;
}

// The link attribute names are interned when the links pass first runs, as
// they always were, so that a name keeps the spelling under which a page met
// it first; until then a name that is not interned stands in no record.
void TFastStripParser::AddLinkNames(bool Intern) {
    if (FLinkNamesInterned)
        return;
    TIdentifiers& Names = ParseFactory().Identifiers;
    for (size_t I = 0; I < LinkAttributeNames.size(); ++I) {
        if (FLinkIdents[I] < 0) {
            FLinkIdents[I] =
                Intern ? Names.Add(LinkAttributeNames[I]) : Names.IndexOf(LinkAttributeNames[I]);
            FLinksIterator->AddParamIdent(FLinkIdents[I]);
        }
        FPassTags.AddParamName(TPassTags::Links, FLinkIdents[I]);
    }
    FLinkNamesInterned = Intern;
}

void TFastStripParser::CollectPassTags() {
    AddLinkNames(false);
    FPassTags.Collect(FParser->Tags);
}

// The iterators go before the parser that they unregister from.
TFastStripParser::~TFastStripParser() = default;

bool TFastStripParser::IsRealTag(const TTagData* Tag) const {
    return Tag != nullptr && (Tag->Kind == TTagKind::Opening || Tag->Kind == TTagKind::Closing ||
                              Tag->Kind == TTagKind::Closed);
}

namespace {

// What a rewritten page is written in: a page of common size in one piece.
constexpr size_t OutputPiece = size_t{256} << 10;

} // namespace

void TFastStripParser::Parse(int AMode, const std::string& AInputFile,
                             const std::string& AOutputFile, const std::string& APageURL,
                             int ALevel, TDocumentKind Kind) {
    BeginDocument(AMode, AInputFile, AOutputFile, APageURL, ALevel);
    FParser->PageURL = APageURL;
    FParser->ReadHTMLFile(AInputFile, Kind);
    RunPasses(Kind);
    if (Mode == ModeRewrite) {
        std::string_view Path = AOutputFile;
        if (AsciiStartsText(Path, "file://"))
            Path.remove_prefix(7);
        TOutputDocument Document{std::string(Path)};
        FParser->WriteHTMLPieces([&Document](std::string_view Piece) { Document.Write(Piece); },
                                 OutputPiece);
        Document.Close();
    }
    FParser->ReleaseLargeDocument();
    ForgetResolved();
}

void TFastStripParser::RunPasses(TDocumentKind Kind) {
    FHandled.clear();
    CollectPassTags();
    if (Kind == KindPage) {
        if (RemoveMarkers) {
            RemoveMarkersPass();
            RemoveDialProtectPass();
        }
        MetaRefreshPass();
        EntriesPass(TTagKind::Script);
        EntriesPass(TTagKind::CSS);
        AppletPass();
        EmbedPass();
        LinksPass();
        FormsPass();
        return;
    }
    if (RemoveMarkers)
        RemoveDialProtectPass();
    EntriesPass(Kind == KindScript ? TTagKind::Script : TTagKind::CSS);
}

// A pass run on its own finds its tags first.
void TFastStripParser::RunRemoveMarkers() {
    CollectPassTags();
    RemoveMarkersPass();
}

void TFastStripParser::RemoveDialProtect() {
    CollectPassTags();
    RemoveDialProtectPass();
}

void TFastStripParser::ProcessMetaRefresh() {
    CollectPassTags();
    MetaRefreshPass();
}

void TFastStripParser::ProcessScripts() {
    CollectPassTags();
    EntriesPass(TTagKind::Script);
}

void TFastStripParser::ProcessCSS() {
    CollectPassTags();
    EntriesPass(TTagKind::CSS);
}

void TFastStripParser::ProcessApplet() {
    CollectPassTags();
    AppletPass();
}

void TFastStripParser::ProcessEmbed() {
    CollectPassTags();
    EmbedPass();
}

void TFastStripParser::ProcessLinks() {
    CollectPassTags();
    LinksPass();
}

void TFastStripParser::ProcessForms() {
    CollectPassTags();
    FormsPass();
}

bool TFastStripParser::TranslateURL(const std::string& RawURL, const std::string& Extra,
                                    TDocumentKind Kind, uint8_t Flags, std::string& NewURL,
                                    bool& Downloaded) {
    return ProcessURL(nullptr, RawURL, std::string(), Extra, Kind, Flags, NewURL, Downloaded);
}

bool TFastStripParser::ProcessURL(TParseIterator* Iterator, const std::string& RawURL,
                                  const std::string& PostData, const std::string& Extra,
                                  TDocumentKind Kind, uint8_t Flags, std::string& NewURL,
                                  bool& Downloaded) {
    Downloaded = false;
    const TParamData* P = Iterator != nullptr ? Iterator->CurrentParam() : nullptr;
    const TTagData* Tag = Iterator != nullptr ? Iterator->CurrentTag() : nullptr;
    std::string Held;
    const std::string_view Value =
        WithoutProtectedPrefix(P != nullptr ? P->ValueView(Held) : std::string_view(RawURL));
    if (Value.size() > MaxLinkLength)
        return false;
    // Lent: the owner's events may call back into this rewriter.
    auto Link = FLinkBuffer.Lend();
    const bool IsWeb = ResolveLink(Value, *Link);
    // After the resolution: NewURL may be RawURL itself.
    NewURL = Value;
    if (!IsWeb)
        return false;
    const bool InTag = P != nullptr && IsRealTag(Tag);
    const bool IsHref = InTag && P->GetIdent() == FId.Href;
    const bool IsBaseHref = IsHref && Tag->Ident == FId.Base;
    if (Mode == ModeRewrite) {
        // Script strings and style addresses keep no marker of their value.
        const bool ReadBack = !WriteMarkers || (P != nullptr && !InTag);
        Downloaded = TranslateResolved(*Link, PostData, IsBaseHref, NewURL, {}, ReadBack);
    } else {
        bool Navigational = false;
        uint8_t Reported = Flags;
        if (Kind == KindScript || (Kind == KindStyleSheet && Iterator == nullptr) ||
            (IsHref && Tag->Ident != FId.Link)) {
            Navigational = true;
        } else {
            // Style sheets, frames and script files are read for links
            // themselves, and so is a style sheet that a style list names
            // (an @import).
            const auto NameEndsWith = [&Link](std::string_view Extension) {
                const std::string_view Name = Link->LocalName;
                return Name.size() >= Extension.size() &&
                       platform::AsciiSameText(Name.substr(Name.size() - Extension.size()),
                                               Extension);
            };
            const bool Listed = P != nullptr && Tag != nullptr;
            const bool ImportedStyleSheet =
                Listed && Tag->Kind == TTagKind::CSS && NameEndsWith(".css");
            // A page a script names (a menu built by a script) is read for
            // links like a page a link names.
            const bool PageOfAScript = Listed && Tag->Kind == TTagKind::Script &&
                                       (NameEndsWith(".html") || NameEndsWith(".htm"));
            const bool Parsed = (IsHref && Tag->Ident == FId.Link) || ImportedStyleSheet ||
                                PageOfAScript ||
                                (InTag && P->GetIdent() == FId.Src &&
                                 (Tag->Ident == FId.Frame || Tag->Ident == FId.Script));
            if (!Parsed) {
                Reported |= TLinkFlag::NoParse;
                // A script names a page by any name ("search.php", "find"):
                // its answer decides.
                if (Listed && Tag->Kind == TTagKind::Script)
                    Reported |= TLinkFlag::ReadIfPage;
            }
        }
        if (P != nullptr && Tag != nullptr && Tag->Kind == TTagKind::Script)
            Reported |= TLinkFlag::Guess;
        ReportResolved(*Link, PostData, Navigational, Reported, Extra);
    }
    // Only the first base of a page counts, as in a browser.
    if (IsBaseHref && BaseHref.empty())
        BaseHref = Link->Absolute;
    return true;
}
