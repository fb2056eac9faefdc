#include "parsing/AbstractStripParser.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "foundation/StringUtil.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"
#include "foundation/UrlEscape.h"
#include "parsing/OutputDocument.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr std::string_view LinkMark = "#link=";

} // namespace

std::string UnquotedRefreshTarget(std::string_view S) {
    S = platform::TrimBlankOrControl(S);
    if (!S.empty() && (S.front() == '\'' || S.front() == '"')) {
        const char Quote = S.front();
        S.remove_prefix(1);
        if (!S.empty() && S.back() == Quote)
            S.remove_suffix(1);
    }
    return std::string(S);
}

std::string LocalFileURL(std::string_view Path) {
    std::string Result;
    LocalFileURL(Path, Result);
    return Result;
}

void LocalFileURL(std::string_view Path, std::string& Result) {
    if (AsciiStartsText(Path, "file://")) {
        Result.assign(Path);
        return;
    }
    Result.assign(!Path.empty() && Path.front() == '/' ? "file://" : "file:///");
    Result += Path;
}

std::string EscapeLocalLink(std::string_view Link) {
    std::string Result;
    AppendEscapedLocalLink(Result, Link);
    return Result;
}

void AppendEscapedLocalLink(std::string& Out, std::string_view Link) {
    const std::string_view First = Link.substr(0, Link.find('/'));
    if (First.empty() || First.find(':') != std::string_view::npos)
        Out += "./";
    AppendPercentEncoded(Out, Link, "%#?\"'<>`\x7f");
}

std::string EncodeAddressForScript(std::string_view Address) {
    return PercentEncode(Address, "'\"\\<>");
}

void WriteOutputDocument(const std::string& FileName, std::string_view Content) {
    TOutputDocument Document(FileName);
    Document.Write(Content);
    Document.Close();
}

void TAbstractStripParser::ParseScript(int AMode, const std::string& AInputFile,
                                       const std::string& AOutputFile, const std::string& APageURL,
                                       int ALevel) {
    Parse(AMode, AInputFile, AOutputFile, APageURL, ALevel, KindScript);
}

void TAbstractStripParser::ParseCSS(int AMode, const std::string& AInputFile,
                                    const std::string& AOutputFile, const std::string& APageURL,
                                    int ALevel) {
    Parse(AMode, AInputFile, AOutputFile, APageURL, ALevel, KindStyleSheet);
}

void TAbstractStripParser::ParseHTML(int AMode, const std::string& AInputFile,
                                     const std::string& AOutputFile, const std::string& APageURL,
                                     int ALevel) {
    Parse(AMode, AInputFile, AOutputFile, APageURL, ALevel, KindPage);
}

int32_t TAbstractStripParser::ProtectionLevel() const {
    return DialProtectionLevel >= 0 ? DialProtectionLevel : DialProtection.load();
}

// A scheme is a ":" that is neither at position 1 (a drive letter) nor after
// a "#".
bool TAbstractStripParser::IsProcessableLink(std::string_view Value) const {
    if (!Value.empty() && Value.front() == '#')
        return false;
    const size_t Colon = Value.find(':');
    if (Colon == std::string_view::npos || Colon == 1)
        return true;
    const size_t Hash = Value.find('#');
    if (Hash != std::string_view::npos && Hash < Colon)
        return true;
    const std::string_view Scheme = Value.substr(0, Colon);
    if (platform::AsciiSameText(Scheme, "mailto") || platform::AsciiSameText(Scheme, "nntp"))
        return false;
    return HTTPSAllowed || !platform::AsciiSameText(Scheme, "https");
}

bool TAbstractStripParser::IsMailTo(std::string_view Value) {
    const size_t Colon = Value.find(':');
    return Colon != std::string_view::npos &&
           platform::AsciiSameText(Value.substr(0, Colon + 1), "mailto:");
}

// (string_view::find_first_of calls memchr once per character: plain scans
// are faster on these short values.)
bool TAbstractStripParser::LooksLikeURL(std::string_view S) const {
    const auto Has = [](std::string_view Text, auto Test) {
        return std::any_of(Text.begin(), Text.end(), Test);
    };
    // A raw blank, a control character or a character no address holds
    // (RFC 3986) makes a text of a script, not an address.
    if (Has(S, [](char C) {
            const auto B = static_cast<unsigned char>(C);
            return B <= ' ' || B == 0x7F || C == '"' || C == '\'' || C == '<' || C == '>' ||
                   C == '{' || C == '}' || C == '|' || C == '^' || C == '`';
        }))
        return false;
    // Brackets only enclose an IPv6 host; "(?" opens a group of a regular
    // expression.
    const bool IPv6Host = AsciiStartsText(S, "http://[") || AsciiStartsText(S, "https://[");
    if ((!IPv6Host && Has(S, [](char C) { return C == '[' || C == ']'; })) ||
        S.find("(?") != std::string_view::npos)
        return false;
    if (AsciiStartsText(S, "http://") || AsciiStartsText(S, "file:///") ||
        (HTTPSAllowed && AsciiStartsText(S, "https://")))
        return true;
    // The extension is that of the file: a fragment names a place in it. A
    // name that is only an extension (".html", a suffix a script appends to
    // names) names no file.
    const std::string_view File = S.substr(0, S.find('#'));
    const size_t Dot = File.rfind('.');
    if (Dot != std::string_view::npos && Dot > 0 && File[Dot - 1] != '/') {
        const std::string_view Extension = File.substr(Dot);
        if (!Has(Extension, [](char C) { return C == '\\' || C == ':'; }) &&
            Extension.size() >= 3 && Extension.size() <= 5 &&
            !Has(Extension, [](char C) { return C == '/'; }))
            return true;
    }
    const size_t Query = S.find('?', 1);
    return Query != std::string_view::npos && S.find(' ', Query) == std::string_view::npos;
}

void TAbstractStripParser::SplitFragment(std::string_view Value, std::string& Address,
                                         std::string& Fragment) {
    std::string_view AddressPart;
    std::string_view FragmentPart;
    SplitFragment(Value, AddressPart, FragmentPart);
    Address = AddressPart;
    Fragment = FragmentPart;
}

void TAbstractStripParser::SplitFragment(std::string_view Value, std::string_view& Address,
                                         std::string_view& Fragment) {
    const size_t Hash = Value.find('#');
    Address = Value.substr(0, Hash);
    Fragment = Hash == std::string_view::npos ? std::string_view() : Value.substr(Hash);
}

void TAbstractStripParser::BeginDocument(int AMode, const std::string& AInputFile,
                                         const std::string& AOutputFile,
                                         const std::string& APageURL, int ALevel) {
    GetLog().Add("Parse: " + AInputFile);
    Mode = AMode;
    InputFile = AInputFile;
    OutputFile = AOutputFile;
    PageURL = APageURL;
    Level = ALevel;
    BaseHref.clear();
    // Find mode needs it too: protected links of an earlier run are read as
    // the addresses they stand for.
    ProtectedLink.clear();
    if (!ProtectedPage.empty())
        ProtectedLink = ExtractRelativeURL(ProtectedPage, OutputFile);
    FOutputURL = LocalFileURL(OutputFile);
    ForgetResolved();
}

void TAbstractStripParser::ForgetResolved() {
    FResolved.Clear();
    if (FResolved.Large())
        FResolved.Release();
}

std::string_view TAbstractStripParser::ReadLinkValue(std::string_view Value,
                                                     std::string& Storage) const {
    const bool Https = RewriteHTTPS && AsciiStartsText(Value, "https://");
    const bool Marks =
        Value.find('\\') != std::string_view::npos || Value.find('\t') != std::string_view::npos;
    if (!Https && !Marks && !Value.starts_with("//"))
        return Value;
    Storage = Value;
    if (Https) {
        GetLog().Add("https from: " + Storage);
        Storage.replace(0, 8, "http://");
        GetLog().Add("https to: " + Storage);
    }
    std::replace(Storage.begin(), Storage.end(), '\\', '/');
    std::erase(Storage, '\t');
    if (Storage.starts_with("//"))
        Storage.insert(0, "http:");
    return Storage;
}

bool TAbstractStripParser::ResolveLink(std::string_view Value, TResolvedLink& Link) {
    // An empty reference is the page itself (RFC 3986 section 5.2): there is
    // nothing to fetch and nothing to rewrite.
    if (platform::TrimBlankOrControl(Value).empty()) {
        Link.LocalName.clear();
        return false;
    }
    std::string_view Address;
    std::string_view Fragment;
    SplitFragment(ReadLinkValue(Value, FValueBuffer), Address, Fragment);
    Link.Fragment = Fragment;
    return ResolveAddress(Address, Link);
}

bool TAbstractStripParser::ResolveAddress(std::string_view Address, TResolvedLink& Link) {
    const std::string& Base = BaseHref.empty() ? PageURL : BaseHref;
    // What the memo holds was resolved against the base and the roots as
    // they were: when one changes, it is forgotten.
    if (!FURLBase.IsFor(Base)) {
        FURLBase = TURLBase(Base);
        FResolved.Clear();
    }
    UseCurrentRoots();
    TResolveMemo::TFound Known;
    if (FResolved.Find(Address, Known)) {
        Link.Absolute.assign(Known.Absolute);
        Link.LocalName.assign(Known.LocalName);
        return Known.IsWeb;
    }
    const bool NoDots = FURLBase.MakeAbsolute(Address, Link.Absolute);
    const bool IsWeb = IsWebAddress(Link.Absolute);
    if (IsWeb)
        FinishResolving(Link, NoDots);
    else
        Link.LocalName.clear();
    FResolved.Add(Address, IsWeb, Link.Absolute, Link.LocalName);
    return IsWeb;
}

bool TAbstractStripParser::ResolveAgainst(std::string_view Value, std::string_view Base,
                                          TResolvedLink& Link) {
    Link.Fragment.clear();
    const bool NoDots = MakeAbsoluteURL(Value, Base, Link.Absolute);
    if (!IsWebAddress(Link.Absolute)) {
        Link.LocalName.clear();
        return false;
    }
    FinishResolving(Link, NoDots);
    return true;
}

void TAbstractStripParser::FinishResolving(TResolvedLink& Link, bool NoDots) {
    // An absolute link comes back as written: the address that is fetched
    // and stored has no dot segments and is in its normal form, so that one
    // file is one address however a page writes it.
    if (!NoDots) {
        NoDots = !URLMayHaveDotSegments(Link.Absolute);
        if (!NoDots)
            Link.Absolute = RemoveURLDotSegments(Link.Absolute);
    }
    if (!IsNormalizedWebAddress(Link.Absolute))
        Link.Absolute = NormalizedWebAddress(Link.Absolute);
    UseCurrentRoots();
    // The local name cleans its address the same way: the address now has no
    // dot segment and is in its normal form, so only a backslash (which
    // normalising leaves) makes it look again.
    if (Link.Absolute.find('\\') == std::string::npos)
        FNameRoot.CleanLocalFileName(Link.Absolute, Link.LocalName);
    else
        FNameRoot.LocalFileName(Link.Absolute, Link.LocalName);
}

void TAbstractStripParser::UseCurrentRoots() {
    if (FNameRoot.IsFor(LocalRoot, RemoteRoot))
        return;
    FNameRoot = TLocalNameRoot(LocalRoot, RemoteRoot);
    FResolved.Clear();
}

bool TAbstractStripParser::ReadsBackAs(std::string_view NewURL, std::string_view LocalFile) {
    std::string Storage;
    std::string_view Address;
    std::string_view Fragment;
    SplitFragment(ReadLinkValue(NewURL, Storage), Address, Fragment);
    TResolvedLink Again;
    return ResolveAddress(Address, Again) && !Again.LocalName.empty() &&
           LocalFileURL(Again.LocalName) == LocalFile;
}

bool TAbstractStripParser::TranslateResolved(const TResolvedLink& Link, const std::string& PostData,
                                             bool IsBaseHref, std::string& NewURL,
                                             std::string_view From, bool ReadBack) {
    // Lent: the owner's event may call back into this rewriter.
    auto LocalName = FLocalNameBuffer.Lend();
    LocalName->assign(Link.LocalName);
    bool Downloaded = false;
    if (!LocalName->empty() && OnTranslateLink)
        OnTranslateLink(this, Link.Absolute, PostData, *LocalName, Downloaded);
    // The owner may rename the file; the name must still lie in the site.
    if (Downloaded) {
        std::string_view Path = *LocalName;
        if (AsciiStartsText(Path, "file://"))
            Path.remove_prefix(7);
        Downloaded = IsPathInsideFolder(Path, LocalRoot);
    }
    if (!Downloaded || IsBaseHref) {
        NewURL = Link.Absolute;
        return Downloaded;
    }
    // No event is raised from here on, so the buffers are used directly.
    LocalFileURL(*LocalName, FTargetBuffer);
    const std::string_view Start = From.empty() ? std::string_view(FOutputURL) : From;
    if (FTargetBuffer == Start && !Link.Fragment.empty() && !ReadBack) {
        NewURL = Link.Fragment;
        return true;
    }
    ExtractRelativeURL(FTargetBuffer, Start, FRelativeBuffer);
    NewURL.clear();
    AppendEscapedLocalLink(NewURL, FRelativeBuffer);
    if (ReadBack && !ReadsBackAs(NewURL, FTargetBuffer)) {
        NewURL = Link.Absolute;
        return false;
    }
    NewURL += Link.Fragment;
    return true;
}

void TAbstractStripParser::ReportResolved(const TResolvedLink& Link, const std::string& PostData,
                                          bool Navigational, uint8_t Flags,
                                          const std::string& Extra) {
    // An address that cannot be stored inside the site is never reported.
    if (OnFoundLink && !Link.LocalName.empty())
        OnFoundLink(this, Link.Absolute, PostData, Link.LocalName, Level, Navigational, Flags,
                    Extra);
}

bool TAbstractStripParser::IsMarkedName(std::string_view Name) {
    return !Name.empty() && std::none_of(Name.begin(), Name.end(), [](char C) {
        return C == '"' || C == '\'' || C == '<' || C == '>' || C == '/' || C == '=' || C == '`' ||
               static_cast<unsigned char>(C) <= 32;
    });
}

std::string TAbstractStripParser::StripProtectedPrefix(std::string_view Value) const {
    return std::string(WithoutProtectedPrefix(Value));
}

std::string_view TAbstractStripParser::WithoutProtectedPrefix(std::string_view Value) const {
    if (ProtectedLink.empty() || !AsciiStartsText(Value, ProtectedLink))
        return Value;
    const std::string_view Rest = Value.substr(ProtectedLink.size());
    if (!AsciiStartsText(Rest, LinkMark))
        return Value;
    return Rest.substr(LinkMark.size());
}

std::string TAbstractStripParser::ProtectLink(std::string_view Address) const {
    std::string Result = ProtectedLink;
    Result += LinkMark;
    Result += EncodeAddressForScript(Address);
    return Result;
}
