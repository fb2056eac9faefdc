#include "foundation/TagTokenizer.h"

#include "foundation/ScriptLexer.h"
#include "foundation/StreamUtil.h"
#include "platform/ByteText.h"

#include <vector>

namespace {

const TCharSet WhiteSpace = TCharSet::Range(0, 32);
const TCharSet TagNameStop = WhiteSpace | TCharSet("<>");
const TCharSet ClosingNameStop = WhiteSpace | TCharSet(">");
const TCharSet AttrNameStop = WhiteSpace | TCharSet("=>");
const TCharSet QuotedNameStop("\"\r\n");
const TCharSet AfterQuoteStop(" \r\n>");
const TCharSet BareValueStop = WhiteSpace | TCharSet(">");

// The next `count` characters, given back at once.
std::string Peek(TSource& source, std::int64_t count) {
    std::string ahead(static_cast<std::size_t>(count), '\0');
    const std::int64_t read = source.ReadChars(ahead.data(), count);
    source.Undo(read);
    ahead.resize(static_cast<std::size_t>(read));
    return ahead;
}

} // namespace

TCustomParseHTML::TCustomParseHTML() = default;

TCustomParseHTML::~TCustomParseHTML() = default;

// ---------------------------------------------------------------- entry points

void TCustomParseHTML::Run(std::unique_ptr<TSource> Source, bool WholeScript) {
    FSource = std::move(Source);
    FWholeScript = WholeScript;
    struct EndOfParse {
        TCustomParseHTML& parser;
        ~EndOfParse() {
            parser.FCurrentTag = nullptr;
            parser.FLooseTag.reset();
            parser.FSource.reset();
        }
    } end_of_parse{*this};
    if (WholeScript) {
        ReadScriptSection();
    } else {
        Parse();
    }
}

void TCustomParseHTML::RunFile(const std::string& FileName, bool WholeScript) {
    auto source = std::make_unique<TFileSource>();
    source->Open(FileName);
    Run(std::move(source), WholeScript);
}

void TCustomParseHTML::ParseFile(const std::string& FileName) {
    RunFile(FileName, false);
}

void TCustomParseHTML::ParseString(std::string Text) {
    Run(std::make_unique<TStringSource>(std::move(Text)), false);
}

void TCustomParseHTML::ParseStream(std::istream& Stream) {
    ParseString(StreamToString(Stream, -1));
}

void TCustomParseHTML::ParseScriptFile(const std::string& FileName) {
    RunFile(FileName, true);
}

void TCustomParseHTML::ParseScriptString(std::string Text) {
    Run(std::make_unique<TStringSource>(std::move(Text)), true);
}

bool TCustomParseHTML::InScript() const {
    return OpenCount("script") > 0;
}

int TCustomParseHTML::OpenCount(const std::string& LowerName) const {
    const auto Found = FOpenCounts.find(LowerName);
    return Found == FOpenCounts.end() ? 0 : Found->second;
}

std::string TCustomParseHTML::ErrorText(int Code) {
    switch (Code) {
    case 1:
        return "Text after closing tag";
    case 2:
        return "Unterminated comment";
    case 3:
        return "Unterminated script";
    case 4:
        return "Unterminated string in a script";
    case 5:
        return "Closing found but tag isn't open";
    case 6:
        return "Unterminated tag";
    case 7:
        return "Unterminated string in attribute string";
    default:
        return "Unknown HTML syntax error";
    }
}

std::unique_ptr<TTag> TCustomParseHTML::ExtractCurrentTag() {
    return std::move(FLooseTag);
}

// ---------------------------------------------------------------- reading

void TCustomParseHTML::SkipWhiteSpace() {
    FSource->DiscardWhile(WhiteSpace);
}

void TCustomParseHTML::FlushText() {
    if (FText.empty()) {
        return;
    }
    DoText();
    DoTextDone(FText);
    FLastText = FText;
    FText.clear();
}

void TCustomParseHTML::Parse() {
    FOpenTags.Clear();
    FOpenCounts.clear();
    FText.clear();
    TSource& source = *FSource;
    while (!source.Eof()) {
        FText += source.ReadUntilCharS('<');
        if (source.Eof()) {
            break;
        }
        // With a command prefix only "<" and the prefix start a tag; any
        // other "<" belongs to the text run, which goes on.
        if (CommandPrefix != '\0' && Peek(source, 2) != std::string{'<', CommandPrefix}) {
            FText += source.ReadChar();
            continue;
        }
        FlushText();
        ReadTag();
        FText.clear();
    }
    FlushText();
}

void TCustomParseHTML::ReadTag() {
    FCurrentTag = nullptr;
    FLooseTag.reset();
    DoTagStart();
    FSource->DiscardWhile(TCharSet("<"));
    DoTag();
    SkipWhiteSpace();
    if (FSource->TestChar() == '/') {
        ReadClosingTag();
    } else {
        ReadOpeningTag();
    }
}

void TCustomParseHTML::ReadClosingTag() {
    TSource& source = *FSource;
    source.ReadChar();
    const std::string name = source.ReadUntilS(ClosingNameStop);
    FText = name;
    // The count tells at once whether a tag of that name is open, so that a
    // page of end tags of no open element costs no walk over the open tags.
    const std::string lower = platform::AsciiLowerCase(name);
    if (const auto open = FOpenCounts.find(lower); open != FOpenCounts.end() && open->second > 0) {
        FOpenTags.Remove(lower);
        --open->second;
    } else {
        DoError(5, name);
    }
    FText += source.ReadWhileS(WhiteSpace);
    if (!source.Eof() && source.TestChar() != '>') {
        // Text inside a closing tag: the tag ends at the second ">".
        FText += source.ReadUntilCharS('>');
        if (source.TestChar() == '>') {
            FText += source.ReadChar();
        }
        FText += source.ReadUntilCharS('>');
        DoError(1, FText);
    }
    if (source.TestChar() == '>') {
        source.ReadChar();
    } else {
        DoError(6, "");
    }
    DoCloseTagRead(platform::AsciiLowerCase(FText));
}

void TCustomParseHTML::ReadOpeningTag() {
    TSource& source = *FSource;
    const std::string name = source.ReadUntilS(TagNameStop);
    if (!name.empty()) {
        DoTagRead(name);
    }
    SkipWhiteSpace();
    if (FFreeTags) {
        FCurrentTag = FOpenTags.Add(name);
        ++FOpenCounts[FCurrentTag->Name()];
    } else {
        FLooseTag = std::make_unique<TTag>(name);
        FCurrentTag = FLooseTag.get();
    }
    while (!source.Eof() && source.TestChar() != '>') {
        ReadAttribute();
    }
    TTag* tag = FCurrentTag;
    DoTagDone(tag);
    if (source.TestChar() == '>') {
        source.ReadChar();
    } else {
        DoError(6, "");
    }
    DoTagEnd(tag);
    if (FEnableScripts && InScript()) {
        ReadScriptSection();
    }
}

void TCustomParseHTML::ReadAttribute() {
    TSource& source = *FSource;
    DoAttr();
    std::string name;
    if (source.TestChar() != '"') {
        name = source.ReadUntilS(AttrNameStop);
    } else {
        // A quoted name keeps its quotes and its case; what is glued to the
        // closing quote (an "=" as well) belongs to the name.
        source.ReadChar();
        name = '"';
        name += source.ReadUntilS(QuotedNameStop);
        name += '"';
        if (source.TestChar() == '"') {
            source.ReadChar();
            name += source.ReadUntilS(AfterQuoteStop);
        }
    }
    SkipWhiteSpace();
    TAttr* attr = nullptr;
    if (source.TestChar() == '=') {
        source.ReadChar();
        SkipWhiteSpace();
        DoParameter(name);
        const char next = source.TestChar();
        if (next == '"' || next == '\'') {
            const char quote = source.ReadChar();
            const std::string value = source.ReadUntilCharS(quote);
            if (!source.Eof()) {
                source.ReadChar();
                // Text glued to the closing quote is dropped.
                source.DiscardUntil(AfterQuoteStop);
            } else {
                DoError(7, quote + value);
            }
            attr = FCurrentTag->AddAttr(name, value, quote, true);
        } else {
            attr = FCurrentTag->AddAttr(name, source.ReadUntilS(BareValueStop), '\0', true);
        }
    } else {
        attr = FCurrentTag->AddAttr(name, "", '\0', false);
    }
    DoAttrDone(attr);
    SkipWhiteSpace();
}

void TCustomParseHTML::ReadComment() {
    TSource& source = *FSource;
    DoCommentStart();
    source.ReadCharsS(4);
    DoComment();
    std::string comment;
    bool closed = false;
    while (!source.Eof()) {
        comment += source.ReadUntilCharS('-');
        if (Peek(source, 3) == "-->") {
            source.ReadCharsS(3);
            closed = true;
            break;
        }
        if (!source.Eof()) {
            comment += source.ReadChar();
        }
    }
    DoCommentDone(comment);
    if (closed) {
        DoCommentEnd(comment);
    } else {
        DoError(2, comment);
    }
}

// ---------------------------------------------------------------- scripts

bool TCustomParseHTML::ScriptEndsHere() {
    return IsScriptSectionEnd(Peek(*FSource, 9));
}

// A section is read whole before any of it is reported, so that it can be
// read as JavaScript is read: only the contents of string literals are
// strings, and a quote in a comment, a regular expression or a template
// pairs with nothing. A section in a page ends at its closing tag wherever
// that stands, as it ends in a browser; a whole script input ends only with
// the input.
void TCustomParseHTML::ReadScriptSection() {
    TSource& source = *FSource;
    DoScriptStart();
    DoScript();
    std::string section;
    for (;;) {
        section += source.ReadUntilCharS('<');
        if (source.Eof() || (!FWholeScript && ScriptEndsHere())) {
            break;
        }
        section += source.ReadChar();
    }
    const bool ended = source.Eof();
    std::vector<TScriptString> strings;
    LexScriptStrings(section, 0, static_cast<std::int64_t>(section.size()), strings);
    FText.clear();
    std::size_t start = 0; // where the current run of code begins
    for (const TScriptString& string : strings) {
        const auto offset = static_cast<std::size_t>(string.Offset);
        const auto length = static_cast<std::size_t>(string.Length);
        const char quote = section[offset - 1];
        // The lexer ends a string at its closing quote or at the end of the
        // section.
        const bool closed = offset + length < section.size();
        FText.append(section, start, offset - 1 - start);
        DoScriptSectionDone(section.substr(start, offset - 1 - start));
        DoScriptStringStart();
        FText += quote;
        DoScriptString();
        const std::string content = section.substr(offset, length);
        if (!closed) {
            DoError(4, content);
            if (ended) {
                DoError(3, FText + content);
            }
        }
        FText += content;
        DoScriptStringDone(content, quote);
        start = offset + length;
        // Only a string that has its closing quote reports its end, so that a
        // writer puts back exactly the quotes that were read.
        if (closed) {
            FText += quote;
            ++start;
            DoScriptStringEnd(content, quote);
        }
    }
    FText.append(section, start);
    DoScriptSectionDone(section.substr(start));
    DoScriptEnd(FText);
    DoScriptDone(FText);
    if (ended) {
        DoError(3, FText);
    }
}

// ---------------------------------------------------------------- dispatch

void TCustomParseHTML::DoError(int Code, const std::string& S) {
    Fire(OnError, Code, ErrorText(Code), S);
}
