#pragma once

#include "parsing/AbstractStripParser.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class TCustomParseHTML;
class TAttr;
class TTag;
class TParseHTML;

// The first-generation link rewriter, driven by the events of the tag-file
// tokenizer. It writes the output while it reads and writes every tag anew
// from the tag model, so the stored page is normalised (lower-case names,
// one blank between attributes). Used when UseFastStripParser is off.
class TTagStripParser : public TAbstractStripParser {
public:
    TTagStripParser() = default;

    void Parse(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
               const std::string& APageURL, int ALevel, TDocumentKind Kind) override;
    // Style sheets are not rewritten: the stored file takes the output name.
    void ParseCSS(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
                  const std::string& APageURL, int ALevel) override;
    bool TranslateURL(const std::string& RawURL, const std::string& Extra, TDocumentKind Kind,
                      uint8_t Flags, std::string& NewURL, bool& Downloaded) override;

    // One link: attribute Index of Tag, or RawURL without a tag. False when
    // it names no web address.
    bool ProcessURLOld(TTag* Tag, int Index, const std::string& RawURL, std::string& NewURL,
                       bool& Downloaded);

    // The protected page of the first generation, beside the program, as a
    // "file:///" address and in its script-string form.
    static const std::string& OldProtectedPage();
    static const std::string& OldProtectedPageScript();

private:
    void Write(std::string_view S);
    void TextDone(const std::string& Text);
    void CloseTagRead(const std::string& Name);
    void ScriptSectionDone(const std::string& Text);
    void ScriptStringDone(const std::string& S, char Quote);
    void ScriptStringEnd(char Quote);
    void TagEnd(TTag* Tag);
    void BindScriptEvents(TParseHTML& Tokenizer);

    std::string RestoredValue(std::string_view Value) const;
    void RestoreMarkers(TTag& Tag);
    void ProcessAppletTag(TTag& Tag);
    void ProcessAttributes(TTag& Tag);
    void ProcessLinkAttribute(TTag& Tag, int Index);
    void ProcessRefresh(TTag& Tag, int Index);
    std::string RewrittenScript(const std::string& Value);
    void WriteTag(const TTag& Tag);
    bool ReadAsWritten(const TAttr& A) const;

    std::string FOutput;
    // The attributes of the tag being processed as they were read (name,
    // value, quote): one still the same is written back byte for byte.
    std::vector<std::tuple<std::string, std::string, char>> FReadAttrs;
    // The attributes of the current tag whose value a marker of an earlier
    // run gave back: that run took the value for a link.
    std::vector<std::string> FRestoredNames;
    bool FOutputOpen = false;
    bool FPlusBefore = false;
    bool FBuffering = false;
    std::string FBuffer;
};
