#pragma once

#include "foundation/UrlAddress.h"
#include "foundation/UrlLocalName.h"
#include "parsing/DocumentKind.h"
#include "parsing/ResolveMemo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Flags a link rewriter passes with a found link; they are the file-record
// flags of the per-site file list with the same values.
struct TLinkFlag {
    static constexpr uint8_t RootFile = 8;
    static constexpr uint8_t NoParse = 16;
    // Found in a script string: read for links after all when its answer
    // is a page.
    static constexpr uint8_t ReadIfPage = 32;
    // Found in a script string: a name guessed to be a file, not a link
    // the site is known to hold.
    static constexpr uint8_t Guess = 64;
};

// A buffer that an object keeps between calls, lent to one call at a time so
// that its capacity is reused instead of allocated again for every link. A
// nested call (an owner's event that calls back into the same object) gets a
// fresh one of its own.
template <typename T> class TReusable {
public:
    class TLease {
    public:
        explicit TLease(TReusable& Home) : FHome(Home.FLent ? nullptr : &Home) {
            if (FHome != nullptr)
                FHome->FLent = true;
        }
        ~TLease() {
            if (FHome != nullptr)
                FHome->FLent = false;
        }
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;

        T& operator*() { return FHome != nullptr ? FHome->FValue : FOwn; }
        T* operator->() { return &**this; }

    private:
        TReusable* FHome;
        T FOwn;
    };

    TLease Lend() { return TLease(*this); }

private:
    T FValue;
    bool FLent = false;
};

// The common base of the link rewriters. A rewriter turns a stored document
// into links (find mode) or into the local copy whose links point to the
// downloaded files (rewrite mode). It never decides which files exist: it asks
// its owner through OnFoundLink and OnTranslateLink.
class TAbstractStripParser {
public:
    static constexpr int ModeFind = 0;
    static constexpr int ModeRewrite = 1;
    // The longest address taken as a link. Servers refuse far shorter
    // request lines (8 KiB is common) and browsers stop near 64 KiB; a
    // longer value stays in the page as it is, neither reported nor logged.
    static constexpr std::size_t MaxLinkLength = 64 * 1024;
    static constexpr TDocumentKind KindPage = TDocumentKind::Page;
    static constexpr TDocumentKind KindScript = TDocumentKind::Script;
    static constexpr TDocumentKind KindStyleSheet = TDocumentKind::StyleSheet;

    using TFoundLinkEvent =
        std::function<void(TAbstractStripParser* Sender, const std::string& URL,
                           const std::string& PostData, const std::string& LocalName, int Level,
                           bool Navigational, uint8_t Flags, const std::string& Extra)>;
    using TTranslateLinkEvent =
        std::function<void(TAbstractStripParser* Sender, const std::string& URL,
                           const std::string& PostData, std::string& LocalName, bool& Downloaded)>;

    TAbstractStripParser() = default;
    virtual ~TAbstractStripParser() = default;
    TAbstractStripParser(const TAbstractStripParser&) = delete;
    TAbstractStripParser& operator=(const TAbstractStripParser&) = delete;

    int Mode = ModeFind;
    std::string InputFile;
    // The file written in rewrite mode, and the page relative links start from.
    std::string OutputFile;
    std::string PageURL;
    int Level = 0;
    // Relative link from OutputFile to ProtectedPage, computed per document.
    std::string ProtectedLink;
    TFoundLinkEvent OnFoundLink;
    TTranslateLinkEvent OnTranslateLink;
    std::string LocalRoot;
    std::string RemoteRoot;
    std::string ProtectedPage;
    // The address of the page's first base element (a browser ignores the
    // others); empty until one is read.
    std::string BaseHref;
    // https links are links like any other; with it off they are left alone.
    bool HTTPSAllowed = true;
    // The site's "Rewrite HTTPS links as HTTP" option: only then is an https
    // link read, reported and written as http.
    bool RewriteHTTPS = false;
    // The dial-protection level the rewrite writes; below 0, the program's
    // option as it stands when a link is written.
    int32_t DialProtectionLevel = -1;

    int32_t ProtectionLevel() const;

    virtual void Parse(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
                       const std::string& APageURL, int ALevel, TDocumentKind Kind) = 0;
    virtual void ParseScript(int AMode, const std::string& AInputFile,
                             const std::string& AOutputFile, const std::string& APageURL,
                             int ALevel);
    virtual void ParseCSS(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
                          const std::string& APageURL, int ALevel);
    // One address that stands in no document, processed as a link of the
    // current document found in a document of Kind. True when it was a web
    // address that was processed.
    virtual bool TranslateURL(const std::string& RawURL, const std::string& Extra,
                              TDocumentKind Kind, uint8_t Flags, std::string& NewURL,
                              bool& Downloaded) = 0;

    void ParseHTML(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
                   const std::string& APageURL, int ALevel);

    void SetProtectedPage(const std::string& Value) { ProtectedPage = Value; }
    void SetLocalRoot(const std::string& Value) { LocalRoot = Value; }
    void SetRemoteRoot(const std::string& Value) { RemoteRoot = Value; }
    void SetOnFoundLink(TFoundLinkEvent Value) { OnFoundLink = std::move(Value); }
    void SetOnTranslateLink(TTranslateLinkEvent Value) { OnTranslateLink = std::move(Value); }

    bool IsProcessableLink(std::string_view Value) const;
    static bool IsMailTo(std::string_view Value);
    bool LooksLikeURL(std::string_view S) const;
    static void SplitFragment(std::string_view Value, std::string& Address, std::string& Fragment);
    // The same as views of Value.
    static void SplitFragment(std::string_view Value, std::string_view& Address,
                              std::string_view& Fragment);

protected:
    // A link value resolved against the page.
    struct TResolvedLink {
        std::string Absolute;
        std::string Fragment;
        // Empty when the address cannot be stored inside LocalRoot.
        std::string LocalName;
    };

    // Sets the fields of one document, logs it and computes ProtectedLink.
    void BeginDocument(int AMode, const std::string& AInputFile, const std::string& AOutputFile,
                       const std::string& APageURL, int ALevel);
    // Reads Value as a link (backslashes, TABs, "//", the https rewrite when
    // asked for) and resolves it against the page's base into its normal
    // form (foundation/UrlAddress.h); false when it names no http or https
    // address, which is then left as it stands (and Link has no LocalName).
    // Value must not lie inside Link.
    bool ResolveLink(std::string_view Value, TResolvedLink& Link);
    // The same for a value resolved against Base as it stands (no link
    // reading, no fragment): the code of an applet and its codebase.
    bool ResolveAgainst(std::string_view Value, std::string_view Base, TResolvedLink& Link);
    // Rewrite mode: asks the owner; NewURL is the relative link to the local
    // file when it was downloaded (the absolute address for a base href),
    // else the absolute address.
    // From is the local page or folder the relative link starts at (empty:
    // the output page).
    // A value that carries no marker of what it was (a script string, a
    // style address) is read again from what is written when the page is
    // next rewritten: with ReadBack, a relative link that would then name
    // another file is not written, and the link stays the absolute address
    // (and counts as not downloaded). That happens when the page's copy does
    // not stand where its address says (a page of another host linking to
    // the site's own files).
    bool TranslateResolved(const TResolvedLink& Link, const std::string& PostData, bool IsBaseHref,
                           std::string& NewURL, std::string_view From = {}, bool ReadBack = false);
    void ReportResolved(const TResolvedLink& Link, const std::string& PostData, bool Navigational,
                        uint8_t Flags, const std::string& Extra);
    // Whether Name can be the former name a disabled link attribute keeps as
    // its value: a name the writers write as it is. Any other was not written
    // by a rewriter, and the attribute is left as it stands.
    static bool IsMarkedName(std::string_view Name);
    // A protected link of an earlier run turned back into its address.
    std::string StripProtectedPrefix(std::string_view Value) const;
    // The same as a view of Value.
    std::string_view WithoutProtectedPrefix(std::string_view Value) const;
    // ProtectedLink + "#link=" + the address, written so that it stays one
    // address in any attribute or script.
    std::string ProtectLink(std::string_view Address) const;
    std::string OutputURL() const { return FOutputURL; }
    // Forgets what the addresses of the document resolved to, and gives the
    // room back when a huge document took much.
    void ForgetResolved();

    // Kept between links so that its buffers are reused.
    TReusable<TResolvedLink> FLinkBuffer;

private:
    // Value with the changes that make it a link, in Storage when there are
    // any; most values need none and are not copied.
    std::string_view ReadLinkValue(std::string_view Value, std::string& Storage) const;
    // The absolute address in Link made the one form it is fetched under,
    // and its local name; NoDots when it is known to hold no dot segment.
    void FinishResolving(TResolvedLink& Link, bool NoDots);
    // Address (no fragment, read as a link) resolved against the page's base
    // into Link's Absolute and LocalName; false when it names no web address.
    // Address must not lie inside Link.
    bool ResolveAddress(std::string_view Address, TResolvedLink& Link);
    // FNameRoot made for the roots as they are now; what was resolved
    // against other roots is forgotten.
    void UseCurrentRoots();
    // Whether NewURL, a relative link written for a stored file, names the
    // file LocalFile (a "file://" address) when it is read as a link again.
    bool ReadsBackAs(std::string_view NewURL, std::string_view LocalFile);

    std::string FOutputURL;
    // What the addresses read so far resolved to, against FURLBase and
    // FNameRoot as they are.
    TResolveMemo FResolved;
    // The page's base address (BaseHref or PageURL) prepared for resolving,
    // and LocalRoot and RemoteRoot prepared for the local names; each is
    // made again when its texts change.
    TURLBase FURLBase;
    TLocalNameRoot FNameRoot;
    // Buffers of the per-link work, kept for their capacity.
    std::string FValueBuffer;
    TReusable<std::string> FLocalNameBuffer;
    std::string FTargetBuffer;
    std::string FRelativeBuffer;
};

// The attributes that hold links in any tag.
inline constexpr std::array<std::string_view, 11> LinkAttributeNames = {
    "archive", "background", "code",        "codebase", "data", "dynsrc",
    "href",    "lowsrc",     "pluginspage", "src",      "url"};

// A refresh target without the blanks and the quotes around it
// ("URL='x'" names x).
std::string UnquotedRefreshTarget(std::string_view S);
// The "file://" form of a local path (kept when it already has one).
std::string LocalFileURL(std::string_view Path);
// The same into Result, whose capacity is reused; Path must not lie inside it.
void LocalFileURL(std::string_view Path, std::string& Result);
// A relative link to a local file with "%", "#", "?", control characters,
// blanks, quotes, "<", ">" and "`" escaped, so a browser reaches the file of
// that very name and the link reads back as the address the name was made
// from (foundation/UrlLocalName.h). A first segment that holds ":" would be
// read as a scheme ("javascript:x" as a script to run) and one that is empty
// as a path from the file system's root, so such a link starts with "./"
// (RFC 3986 §4.2).
std::string EscapeLocalLink(std::string_view Link);
// The same appended to Out; Link must not lie inside it.
void AppendEscapedLocalLink(std::string& Out, std::string_view Link);
// "'", '"', "\", "<" and ">" of an address percent-encoded: the address means
// the same and can stand in any script string or attribute.
std::string EncodeAddressForScript(std::string_view Address);
// Writes a rewritten document under a temporary name and renames it when
// complete; raises EInOutError when that fails.
void WriteOutputDocument(const std::string& FileName, std::string_view Content);
