#pragma once

#include "parsing/AbstractStripParser.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseIterator.h"
#include "parsing/PassTags.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

// The link rewriter on the page parser: the document is read once, passes
// visit one family of links each and change single records, and the writer
// copies everything else byte for byte.
class TFastStripParser : public TAbstractStripParser {
public:
    TFastStripParser();
    ~TFastStripParser() override;

    // Rewritten links get marker attributes, and dial protection may apply.
    bool WriteMarkers = true;
    // The markers of an earlier run are undone before the link passes.
    bool RemoveMarkers = true;

    void Parse(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
               const std::string& APageURL, int ALevel, TDocumentKind Kind) override;
    bool TranslateURL(const std::string& RawURL, const std::string& Extra, TDocumentKind Kind,
                      uint8_t Flags, std::string& NewURL, bool& Downloaded) override;

    // One link: the current parameter of Iterator, or RawURL without one.
    // False when it names no web address: it is then left as it stands.
    bool ProcessURL(TParseIterator* Iterator, const std::string& RawURL,
                    const std::string& PostData, const std::string& Extra, TDocumentKind Kind,
                    uint8_t Flags, std::string& NewURL, bool& Downloaded);

    // The parser holding the document last read (for tests and plug-ins).
    TFastHTMLParser& Parser() { return *FParser; }

    // Marker operations on the iterator's current parameter. False, with
    // nothing changed, when the parameter's value cannot be kept in a marker
    // as it is (it holds both quotes) or, for DisableLink, is empty.
    bool AddMarker(TParseIterator* Iterator, const std::string& NewValue, char Quote,
                   std::string_view MarkerName);
    bool DisableLink(TParseIterator* Iterator);
    // Whether a marker can keep Value as it is: some quote does not occur in it.
    static bool FitsInMarker(std::string_view Value);
    bool IsMarkerIdent(int Ident) const;
    static bool HoldsDialProtectMark(std::string_view Value);
    void DialProtectLink(TParseIterator* Iterator, const std::string& Address);
    // The clean-up passes.
    void RunRemoveMarkers();
    void RemoveDialProtect();

    // The onclick script of a defused link to Address.
    static std::string ConfirmationScript(std::string_view Address);

    // The passes, in the order a page runs them.
    void ProcessMetaRefresh();
    void ProcessScripts();
    void ProcessCSS();
    void ProcessApplet();
    void ProcessEmbed();
    void ProcessLinks();
    void ProcessForms();

    // Runs the passes of a document of Kind over the text already read.
    void RunPasses(TDocumentKind Kind);

private:
    // A pass's iterator over the parameters of real tags of these names (all
    // tags when none are given); its filters are the pass's in FPassTags too.
    std::unique_ptr<TParseIterator> NewParamWalk(TPassTags::TPass Pass,
                                                 std::initializer_list<int> TagIdents,
                                                 std::initializer_list<int> ParamIdents);
    void AddLinkNames(bool Intern);
    // Finds the tags of every pass; again after the markers pass renamed a
    // parameter.
    void CollectPassTags();
    bool ProcessParamURL(TParseIterator* Iterator, std::string& NewURL, bool& Downloaded);
    void RewriteParam(TParseIterator* Iterator, const std::string& NewURL, bool Downloaded);
    // The passes over the tags FPassTags found; the public ones find them
    // first, RunPasses once for all passes.
    void RemoveMarkersPass();
    void RemoveDialProtectPass();
    void MetaRefreshPass();
    void EntriesPass(TTagKind Kind);
    void AppletPass();
    void EmbedPass();
    void LinksPass();
    void FormsPass();
    bool IsRealTag(const TTagData* Tag) const;
    bool IsHandledElsewhere(const TTagData* Tag, const TParamData* P) const;
    bool IsEmbedLink(const TTagData* Tag, const TParamData* P) const;

    std::unique_ptr<TFastHTMLParser> FParser;
    TPassTags FPassTags;
    // The identifiers of the link attributes, -1 while a name is not interned.
    std::array<int, LinkAttributeNames.size()> FLinkIdents;
    bool FLinkNamesInterned = false;
    std::unique_ptr<TParseIterator> FMetaIterator;
    std::unique_ptr<TParseIterator> FScriptIterator;
    std::unique_ptr<TParseIterator> FCSSIterator;
    std::unique_ptr<TParseIterator> FAppletIterator;
    std::unique_ptr<TParseIterator> FEmbedIterator;
    std::unique_ptr<TParseIterator> FLinksIterator;
    std::unique_ptr<TParseIterator> FMarkersIterator;
    std::unique_ptr<TParseIterator> FFormsIterator;
    // Parameters an earlier pass of this document rewrote.
    std::unordered_set<const TParamData*> FHandled;

    struct TIdents {
        int Href, Link, Base, Code, Codebase, Script, Frame, Src, SiteloomWas, SiteloomLinkWas,
            SiteloomAttrWas, SiteloomNew, OnClick;
        int Meta, HttpEquiv, Content, Url, Applet, Embed, Param, Value, Name, Form, Action;
    } FId;
};
