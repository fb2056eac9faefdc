#include "parsing/TagStripParser.h"

#include "foundation/BWParseHTML.h"
#include "foundation/FileUtil.h"
#include "foundation/GlobalOptions.h"
#include "foundation/StreamUtil.h"
#include "foundation/TagModel.h"
#include "foundation/TagTokenizer.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"
#include "foundation/UrlEscape.h"
#include "parsing/FastHTMLWriter.h"
#include "parsing/FastStripParser.h"
#include "platform/ByteText.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view LinkMarkLength = "#link=";

bool IsLinkAttribute(std::string_view Name) {
    for (std::string_view Known : LinkAttributeNames)
        if (Name == Known)
            return true;
    return false;
}

std::string ValueOf(const TTag& Tag, int Index) {
    return Tag.Attrs(Index)->Value().AsString();
}

void ReplaceAttr(TTag& Tag, int Index, std::string_view Name, char Quote, bool HasValue,
                 std::string_view Value) {
    Tag.Delete(Index);
    Tag.InsertAttr(Index, Name, Quote, HasValue, Value);
}

} // namespace

const std::string& TTagStripParser::OldProtectedPage() {
    static const std::string Page = "file:///" + platform::ProgramFolder() + "html/protected.html";
    return Page;
}

const std::string& TTagStripParser::OldProtectedPageScript() {
    static const std::string Page = EscapeScriptQuotes(OldProtectedPage());
    return Page;
}

void TTagStripParser::Write(std::string_view S) {
    if (Mode != ModeRewrite || !FOutputOpen)
        return;
    (FBuffering ? FBuffer : FOutput).append(S);
}

void TTagStripParser::BindScriptEvents(TParseHTML& Tokenizer) {
    Tokenizer.OnScriptSectionDone = [this](TCustomParseHTML*, const std::string& S) {
        ScriptSectionDone(S);
    };
    Tokenizer.OnScriptStringDone = [this](TCustomParseHTML*, const std::string& S, char Quote) {
        ScriptStringDone(S, Quote);
    };
    Tokenizer.OnScriptStringEnd = [this](TCustomParseHTML*, const std::string&, char Quote) {
        ScriptStringEnd(Quote);
    };
}

void TTagStripParser::Parse(int AMode, const std::string& AInputFile,
                            const std::string& AOutputFile, const std::string& APageURL, int ALevel,
                            TDocumentKind Kind) {
    // This rewriter reads no style sheets: one is moved to its name as it is,
    // never written out of a tokenizer that saw none of its text.
    if (Kind == KindStyleSheet) {
        ParseCSS(AMode, AInputFile, AOutputFile, APageURL, ALevel);
        return;
    }
    BeginDocument(AMode, AInputFile, AOutputFile, APageURL, ALevel);
    FOutput.clear();
    FBuffer.clear();
    FBuffering = false;
    FPlusBefore = false;
    FOutputOpen = Mode == ModeRewrite;
    TParseHTML Tokenizer;
    Tokenizer.SetEnableScripts(true);
    Tokenizer.OnTextDone = [this](TCustomParseHTML*, const std::string& S) { TextDone(S); };
    Tokenizer.OnTagEnd = [this](TCustomParseHTML*, TTag* Tag) { TagEnd(Tag); };
    Tokenizer.OnCloseTagRead = [this](TCustomParseHTML*, const std::string& S) { CloseTagRead(S); };
    BindScriptEvents(Tokenizer);
    std::ifstream Input(AInputFile, std::ios::binary);
    if (!Input)
        throw EInOutError("Cannot open file \"" + AInputFile + "\"", ENOENT);
    std::string Text = StreamToString(Input, -1);
    // The tokenizer ends every text it hands out at a zero byte and drops the
    // rest, so an address "a\0b" would be read as "a". Written "%00" the byte
    // stays in the copy, and an address holding it is refused as the other
    // rewriter refuses it (it can name no local file).
    // Built anew in one sweep: replacing each byte in place would move the
    // rest of the text every time.
    if (const auto Zeros = std::count(Text.begin(), Text.end(), '\0'); Zeros != 0) {
        std::string Escaped;
        Escaped.reserve(Text.size() + 2 * static_cast<size_t>(Zeros));
        for (const char C : Text) {
            if (C == '\0')
                Escaped += "%00";
            else
                Escaped += C;
        }
        Text = std::move(Escaped);
    }
    if (Kind == KindPage)
        Tokenizer.ParseString(std::move(Text));
    else if (Kind == KindScript)
        Tokenizer.ParseScriptString(std::move(Text));
    if (!FOutputOpen)
        return;
    FOutputOpen = false;
    std::string_view Path = AOutputFile;
    if (AsciiStartsText(Path, "file://"))
        Path.remove_prefix(7);
    WriteOutputDocument(std::string(Path), FOutput);
}

void TTagStripParser::ParseCSS(int AMode, const std::string& AInputFile,
                               const std::string& AOutputFile, const std::string& APageURL,
                               int ALevel) {
    BeginDocument(AMode, AInputFile, AOutputFile, APageURL, ALevel);
    // Find mode reads the downloaded file in place; only the final rewrite
    // moves it to its name.
    if (Mode != ModeRewrite || AInputFile == AOutputFile)
        return;
    if (FileSizeByName(AInputFile) < 0)
        throw EInOutError("Cannot open file \"" + AInputFile + "\"", ENOENT);
    std::remove(AOutputFile.c_str());
    if (std::rename(AInputFile.c_str(), AOutputFile.c_str()) != 0)
        throw EInOutError("Cannot create file \"" + AOutputFile + "\"", errno);
}

bool TTagStripParser::TranslateURL(const std::string& RawURL, const std::string&, TDocumentKind,
                                   uint8_t, std::string& NewURL, bool& Downloaded) {
    return ProcessURLOld(nullptr, -1, RawURL, NewURL, Downloaded);
}

bool TTagStripParser::ProcessURLOld(TTag* Tag, int Index, const std::string& RawURL,
                                    std::string& NewURL, bool& Downloaded) {
    Downloaded = false;
    const std::string Value = StripProtectedPrefix(Tag != nullptr ? ValueOf(*Tag, Index) : RawURL);
    NewURL = Value;
    TResolvedLink Link;
    if (!ResolveLink(Value, Link))
        return false;
    const bool IsHref = Tag != nullptr && Tag->Attrs(Index)->Name() == "href";
    const bool IsBaseHref = IsHref && Tag->Name() == "base";
    // Script strings and refresh targets keep no marker of their value.
    if (Mode == ModeRewrite)
        Downloaded = TranslateResolved(Link, std::string(), IsBaseHref, NewURL, {}, Tag == nullptr);
    else
        ReportResolved(Link, std::string(), Tag == nullptr || (IsHref && Tag->Name() != "link"), 0,
                       std::string());
    // Only the first base of a page counts, as in a browser.
    if (IsBaseHref && BaseHref.empty())
        BaseHref = Link.Absolute;
    return true;
}

void TTagStripParser::TextDone(const std::string& Text) {
    Write(Text);
}

void TTagStripParser::CloseTagRead(const std::string& Name) {
    // Text after the name makes the tokenizer read on to the second ">"; when
    // the page ended before the first, the tag written needs both to read back
    // the same.
    const size_t Blank =
        std::find_if(Name.begin(), Name.end(), platform::IsBlankOrControl) - Name.begin();
    const bool TextInside = std::find_if_not(Name.begin() + static_cast<std::ptrdiff_t>(Blank),
                                             Name.end(), platform::IsBlankOrControl) != Name.end();
    Write("</" + Name + (TextInside && Name.find('>') == std::string::npos ? ">>" : ">"));
}

void TTagStripParser::ScriptSectionDone(const std::string& Text) {
    size_t End = Text.size();
    while (End > 0 && platform::IsBlankOrControl(Text[End - 1]))
        --End;
    const std::string_view Code(Text.data(), End);
    FPlusBefore = Code.ends_with('+') || Code.ends_with("+=");
    Write(Text);
}

void TTagStripParser::ScriptStringDone(const std::string& S, char Quote) {
    const std::string Value = RestoredValue(S);
    std::string NewURL;
    bool Downloaded = false;
    Write(std::string_view(&Quote, 1));
    // A value an earlier run protected was taken for a link then, whatever
    // the address it resolved to looks like.
    const bool Protected = Value.size() != S.size();
    if ((LooksLikeURL(Value) || Protected) && !FPlusBefore &&
        ProcessURLOld(nullptr, -1, Value, NewURL, Downloaded)) {
        const bool Protect = !Downloaded && ProtectionLevel() >= 3;
        // A name that names no stored file was a guess that did not hold (a
        // selector "div.body", a document name of a search index): the
        // script keeps it as it was, unless an earlier run protected it.
        if (!Downloaded && !Protect && !Protected)
            Write(S);
        else
            Write(EncodeAddressForScript(Protect ? ProtectLink(NewURL) : NewURL));
    } else {
        Write(Value);
    }
    FPlusBefore = false;
}

// The tokenizer reports the end only of a string that has its closing quote:
// one still open where the script ends stays open.
void TTagStripParser::ScriptStringEnd(char Quote) {
    Write(std::string_view(&Quote, 1));
}

// Protected links of earlier runs, in each form they were written, are cut
// back to the address after "#link=".
std::string TTagStripParser::RestoredValue(std::string_view Value) const {
    std::string Result(Value);
    for (const std::string* Prefix :
         {&OldProtectedPageScript(), &OldProtectedPage(), &ProtectedLink}) {
        if (Prefix->empty() || !AsciiStartsText(Result, *Prefix))
            continue;
        const size_t Cut = std::min(Result.size(), Prefix->size() + LinkMarkLength.size());
        Result.erase(0, Cut);
    }
    return Result;
}

void TTagStripParser::RestoreMarkers(TTag& Tag) {
    struct TPending {
        std::string Value;
        char Quote;
        bool HasValue;
    };
    std::optional<TPending> Pending;
    FRestoredNames.clear();
    for (int I = Tag.Count() - 1; I >= 0; --I) {
        TAttr* A = Tag.Attrs(I);
        const std::string Value = RestoredValue(A->Value().AsString());
        if (A->Name() == "siteloomlinkwas" || A->Name() == "siteloomwas") {
            Pending = TPending{Value, A->QuoteChar(), A->HasValue()};
            Tag.Delete(I);
        } else if (A->Name() == "onclick" &&
                   (Pending || Value.find("Dial Protect") != std::string::npos)) {
            // The confirmation script of a defused link goes with it.
            Tag.Delete(I);
        } else if (Pending) {
            const bool Former = A->Name() == "siteloomattrwas" && IsMarkedName(Value);
            const std::string Name = Former ? Value : A->Name();
            ReplaceAttr(Tag, I, Name, Pending->Quote, Pending->HasValue || A->HasValue(),
                        Pending->HasValue ? Pending->Value : Value);
            FRestoredNames.push_back(Name);
            Pending.reset();
        } else if (Value != A->Value().AsString()) {
            A->Value().SetAsString(Value);
        }
    }
}

void TTagStripParser::ProcessAppletTag(TTag& Tag) {
    TAttr* Codebase = Tag.FindAttr("codebase");
    std::string Base = PageURL;
    if (Codebase != nullptr)
        Base = MakeAbsoluteURL(Codebase->Value().AsString(), PageURL);
    TAttr* Code = Tag.FindAttr("code");
    if (Code == nullptr)
        return;
    TResolvedLink Link;
    if (!ResolveAgainst(Code->Value().AsString(), Base, Link))
        return;
    if (Mode != ModeRewrite) {
        ReportResolved(Link, std::string(), false, 0, std::string());
        return;
    }
    std::string NewURL;
    const std::string Old = Code->Value().AsString();
    const char OldQuote = Code->QuoteChar();
    if (TranslateResolved(Link, std::string(), false, NewURL)) {
        // Every codebase goes (a later run would read the next one), so the
        // marker keeps the full address: a later run restores a code that
        // still names the same file.
        for (int I = Tag.Count() - 1; I >= 0; --I)
            if (Tag.Attrs(I)->Name() == "codebase")
                Tag.Delete(I);
        const int Index = Tag.IndexOf(Code);
        ReplaceAttr(Tag, Index, "code", '"', true, NewURL);
        Tag.InsertAttr(Index + 1, "siteloomwas", '"', true, Link.Absolute);
    } else {
        const int Index = Tag.IndexOf(Code);
        ReplaceAttr(Tag, Index, "siteloomlinkwas", OldQuote != '\0' ? OldQuote : '"', true, Old);
        Tag.InsertAttr(Index, "siteloomattrwas", '\'', true, "code");
    }
}

void TTagStripParser::ProcessRefresh(TTag& Tag, int Index) {
    const std::string Value = ValueOf(Tag, Index);
    const size_t Equals = Value.find('=');
    if (Equals == std::string::npos)
        return;
    const std::string Prefix = Value.substr(0, Equals + 1);
    std::string NewURL;
    bool Downloaded = false;
    if (!ProcessURLOld(nullptr, -1, UnquotedRefreshTarget(Value.substr(Equals + 1)), NewURL,
                       Downloaded) ||
        Mode != ModeRewrite)
        return;
    // As the page-parser rewriter does: a refresh is protected at Total only.
    const bool Protect = !Downloaded && ProtectionLevel() >= 4;
    Tag.Attrs(Index)->Value().SetAsString(Prefix + (Protect ? ProtectLink(NewURL) : NewURL));
}

std::string TTagStripParser::RewrittenScript(const std::string& Value) {
    TParseHTML Script;
    BindScriptEvents(Script);
    const bool WasBuffering = FBuffering;
    FBuffering = true;
    FBuffer.clear();
    FPlusBefore = false;
    const bool WasOpen = FOutputOpen;
    FOutputOpen = true;
    Script.ParseScriptString(Value);
    FOutputOpen = WasOpen;
    FBuffering = WasBuffering;
    return FBuffer;
}

void TTagStripParser::ProcessLinkAttribute(TTag& Tag, int Index) {
    TAttr* A = Tag.Attrs(Index);
    const std::string Name = A->Name();
    const std::string Value(platform::TrimBlankOrControl(A->Value().AsString()));
    const int32_t LevelNow = ProtectionLevel();
    if (!IsProcessableLink(Value)) {
        if (Mode == ModeRewrite && !Value.empty() && !IsMailTo(Value) && Value.front() != '#' &&
            LevelNow >= 1)
            A->Value().SetAsString(ProtectLink(Value));
        return;
    }
    const std::string AsRead = A->Value().AsString();
    A->Value().SetAsString(Value);
    std::string NewURL;
    bool Downloaded = false;
    if (!ProcessURLOld(&Tag, Index, std::string(), NewURL, Downloaded)) {
        // No address: the value is kept as it was, blanks and all.
        A->Value().SetAsString(AsRead);
        return;
    }
    if (Mode != ModeRewrite)
        return;
    // A base would send every relative link of the copy back to the site, and
    // left out the next run would resolve the links against the page instead:
    // it is disabled, keeping its address for that run.
    if (Tag.Name() == "base" && Name == "href") {
        ReplaceAttr(Tag, Index, "siteloomattrwas", '"', true, Name);
        Tag.InsertAttr(Index + 1, "siteloomlinkwas", '"', true, NewURL);
    } else if (Downloaded) {
        ReplaceAttr(Tag, Index, Name, '"', true, NewURL);
        Tag.InsertAttr(Index + 1, "siteloomlinkwas", '"', true, Value);
    } else if (Name != "href" && LevelNow >= 2) {
        ReplaceAttr(Tag, Index, "siteloomattrwas", '"', true, Name);
        Tag.InsertAttr(Index + 1, "siteloomlinkwas", '"', true, NewURL);
    } else if (Name == "href" && LevelNow >= 4) {
        ReplaceAttr(Tag, Index, Name, '"', true, "Dial Protected");
        Tag.InsertAttr(Index + 1, "siteloomwas", '"', true, NewURL);
        Tag.InsertAttr(Index + 2, "onclick", '"', true,
                       TFastStripParser::ConfirmationScript(NewURL));
    } else {
        ReplaceAttr(Tag, Index, Name, '"', true, NewURL);
    }
}

void TTagStripParser::ProcessAttributes(TTag& Tag) {
    const TAttr* Equiv = Tag.FindAttr("http-equiv");
    const bool Refresh = Tag.Name() == "meta" && Equiv != nullptr &&
                         platform::AsciiSameText(Equiv->Value().AsString(), "refresh");
    for (int I = Tag.Count() - 1; I >= 0; --I) {
        TAttr* A = Tag.Attrs(I);
        const std::string Value = A->Value().AsString();
        if (Refresh && A->Name() == "content") {
            ProcessRefresh(Tag, I);
        } else if (AsciiStartsText(Value, "javascript:") || A->Name().starts_with("on")) {
            const std::string Script = RewrittenScript(Value);
            if (Mode == ModeRewrite && Script != Value)
                A->Value().SetAsString(Script);
        } else if (IsLinkAttribute(A->Name()) ||
                   (Tag.Name() == "option" && A->Name() == "value" &&
                    (LooksLikeURL(Value) ||
                     std::ranges::find(FRestoredNames, "value") != FRestoredNames.end()))) {
            ProcessLinkAttribute(Tag, I);
        }
    }
}

void TTagStripParser::WriteTag(const TTag& Tag) {
    // The href of a base element is left out.
    std::vector<const TAttr*> Written;
    for (int I = 0; I < Tag.Count(); ++I)
        if (Tag.Name() != "base" || Tag.Attrs(I)->Name() != "href")
            Written.push_back(Tag.Attrs(I));
    std::string Out = "<" + Tag.Name();
    for (size_t I = 0; I < Written.size(); ++I) {
        const TAttr* A = Written[I];
        Out += ' ';
        Out += A->Name();
        if (!A->HasValue()) {
            // An attribute without a name that follows would give its "=" to
            // this one.
            if (I + 1 < Written.size() && Written[I + 1]->Name().empty())
                Out += "=\"\"";
            continue;
        }
        const char Quote = A->QuoteChar();
        // A name read between quotes takes what is glued to its closing
        // quote, "=" included.
        if (!A->Name().empty() && A->Name().front() == '"')
            Out += ' ';
        Out += '=';
        if (Quote != '\0')
            Out += Quote;
        if (ReadAsWritten(*A))
            Out += A->Value().AsString();
        else
            fasthtml::AppendPercentEncoded(
                Out, A->Value().AsString(),
                fasthtml::ValueBreakers(Quote != '\0' ? Quote : NoQuote));
        if (Quote != '\0')
            Out += Quote;
    }
    Out += '>';
    Write(Out);
}

// A value read from the page reads the same when written back unchanged with
// its own quote; a bare one may hold a quote that encoding would change.
bool TTagStripParser::ReadAsWritten(const TAttr& A) const {
    const std::string Value = A.Value().AsString();
    return std::any_of(FReadAttrs.begin(), FReadAttrs.end(), [&](const auto& Read) {
        return std::get<0>(Read) == A.Name() && std::get<2>(Read) == A.QuoteChar() &&
               std::get<1>(Read) == Value;
    });
}

void TTagStripParser::TagEnd(TTag* Tag) {
    if (Tag == nullptr)
        return;
    FReadAttrs.clear();
    for (int I = 0; I < Tag->Count(); ++I)
        if (Tag->Attrs(I)->HasValue())
            FReadAttrs.emplace_back(Tag->Attrs(I)->Name(), Tag->Attrs(I)->Value().AsString(),
                                    Tag->Attrs(I)->QuoteChar());
    RestoreMarkers(*Tag);
    if (Tag->Name() == "applet")
        ProcessAppletTag(*Tag);
    else
        ProcessAttributes(*Tag);
    WriteTag(*Tag);
}
