#include "parsing/FastStripParser.h"

#include "foundation/TextScan.h"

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
}

// The iterators go before the parser that they unregister from.
TFastStripParser::~TFastStripParser() = default;

TParseIterator* TFastStripParser::Iter(std::unique_ptr<TParseIterator>& Slot) {
    if (!Slot)
        Slot.reset(FParser->NewIterator());
    return Slot.get();
}

bool TFastStripParser::IsRealTag(const TTagData* Tag) const {
    return Tag != nullptr && (Tag->Kind == TTagKind::Opening || Tag->Kind == TTagKind::Closing ||
                              Tag->Kind == TTagKind::Closed);
}

void TFastStripParser::Parse(int AMode, const std::string& AInputFile,
                             const std::string& AOutputFile, const std::string& APageURL,
                             int ALevel, int Kind) {
    BeginDocument(AMode, AInputFile, AOutputFile, APageURL, ALevel);
    FParser->PageURL = APageURL;
    FParser->ReadHTMLFile(AInputFile, Kind);
    RunPasses(Kind);
    if (Mode != ModeRewrite)
        return;
    std::string Out;
    FParser->WriteHTMLString(Out);
    std::string_view Path = AOutputFile;
    if (AsciiStartsText(Path, "file://"))
        Path.remove_prefix(7);
    WriteOutputDocument(std::string(Path), Out);
}

void TFastStripParser::RunPasses(int Kind) {
    FHandled.clear();
    if (Kind == KindPage) {
        if (RemoveMarkers) {
            RunRemoveMarkers();
            RemoveDialProtect();
        }
        ProcessMetaRefresh();
        ProcessScripts();
        ProcessCSS();
        ProcessApplet();
        ProcessEmbed();
        ProcessLinks();
        ProcessForms();
        return;
    }
    if (RemoveMarkers)
        RemoveDialProtect();
    if (Kind == KindScript)
        ProcessScripts();
    else
        ProcessCSS();
}

bool TFastStripParser::TranslateURL(const std::string& RawURL, const std::string& Extra, int Kind,
                                    uint8_t Flags, std::string& NewURL, bool& Downloaded) {
    return ProcessURL(nullptr, RawURL, std::string(), Extra, Kind, Flags, NewURL, Downloaded);
}

bool TFastStripParser::ProcessURL(TParseIterator* Iterator, const std::string& RawURL,
                                  const std::string& PostData, const std::string& Extra, int Kind,
                                  uint8_t Flags, std::string& NewURL, bool& Downloaded) {
    Downloaded = false;
    const TParamData* P = Iterator != nullptr ? Iterator->CurrentParam() : nullptr;
    const TTagData* Tag = Iterator != nullptr ? Iterator->CurrentTag() : nullptr;
    const std::string Held = P != nullptr ? P->GetValue() : std::string();
    const std::string_view Value = WithoutProtectedPrefix(P != nullptr ? Held : RawURL);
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
        Downloaded = TranslateResolved(*Link, PostData, IsBaseHref, NewURL);
    } else {
        bool Navigational = false;
        uint8_t Reported = Flags;
        if (Kind == KindScript || (Kind == KindStyleSheet && Iterator == nullptr) ||
            (IsHref && Tag->Ident != FId.Link)) {
            Navigational = true;
        } else {
            // Style sheets, frames and script files are read for links themselves.
            const bool Parsed = (IsHref && Tag->Ident == FId.Link) ||
                                (InTag && P->GetIdent() == FId.Src &&
                                 (Tag->Ident == FId.Frame || Tag->Ident == FId.Script));
            if (!Parsed)
                Reported |= TLinkFlag::NoParse;
        }
        ReportResolved(*Link, PostData, Navigational, Reported, Extra);
    }
    if (IsBaseHref)
        BaseHref = Link->Absolute;
    return true;
}
