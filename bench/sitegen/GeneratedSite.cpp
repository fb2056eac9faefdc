/*
 * Builds a whole web site in memory from a few counts: pages, style sheets, scripts and images
 * that link to each other. GenerateSite drives it, asking one builder per kind of file for a body
 * and storing each under its path. The path helpers serve both for storing files and for writing
 * links, which keeps the two in agreement. One Random is passed by reference through the builders,
 * so every draw shifts all later ones: adding, removing or reordering a draw or a builder call
 * changes the content that follows.
 */
#include "bench/sitegen/GeneratedSite.h"

#include <array>
#include <string_view>
#include <vector>

namespace sitegen {

namespace {

// splitmix64: the same numbers on every compiler and library, unlike the
// distributions of <random>.
class Random {
public:
    explicit Random(std::uint64_t Seed) : FState(Seed) {}
    // The state moves on by a fixed odd step, and the shifts and multiplications mix only a copy
    // of it. Unsigned arithmetic wraps by definition, which the multiplications rely on.
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. Bound-1
    int Below(int Bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(Bound)); }

private:
    std::uint64_t FState;
};

// Sentence needs each entry to be non-empty and to begin with a lower-case ASCII letter. The size
// is written out, so a shorter list would leave empty entries at the end.
constexpr std::array<std::string_view, 48> Words = {
    "river",   "copy",    "offline", "archive", "garden",  "lantern", "harbour", "meadow",
    "signal",  "folder",  "page",    "letter",  "morning", "station", "window",  "bridge",
    "number",  "journey", "market",  "orchard", "pattern", "quarter", "report",  "season",
    "thunder", "valley",  "weather", "yellow",  "anchor",  "basket",  "candle",  "desert",
    "engine",  "feather", "glacier", "horizon", "island",  "jasmine", "kettle",  "ladder",
    "mirror",  "needle",  "ocean",   "pebble",  "quiet",   "ribbon",  "silver",  "timber"};

// Pads to at least two digits and cuts nothing: 7 gives "07", 123 gives "123". Different numbers
// thus keep different paths.
std::string Two(int N) {
    return (N < 10 ? "0" : "") + std::to_string(N);
}
std::string Three(int N) {
    return (N < 10 ? "00" : N < 100 ? "0" : "") + std::to_string(N);
}

std::string SectionFolder(int Section) {
    return "/s" + Two(Section) + "/";
}
// Page 5 of section 3 is "/s03/deep/p005.html", since 5 % 3 is 2; page 4 is "/s03/p004.html".
// Links and stored paths both come from here, so a change of layout needs no second edit.
std::string PagePath(int Section, int Page) {
    // Every third page lies a folder deeper.
    return SectionFolder(Section) + (Page % 3 == 2 ? "deep/" : "") + "p" + Three(Page) + ".html";
}
std::string ImagePath(int Section, int Image) {
    return SectionFolder(Section) + "img/i" + Three(Image) + ".png";
}

// The address of To written relative to the page at From, as an author
// would: "../s03/p001.html", "img/i002.png".
std::string Relative(const std::string& From, const std::string& To) {
    // Index just past the last slash the two paths share. Only slashes count: "/s01/" and "/s02/"
    // agree up to "/s0", yet Common stays 1.
    std::size_t Common = 0;
    for (std::size_t i = 0; i < From.size() && i < To.size() && From[i] == To[i]; ++i)
        if (From[i] == '/')
            Common = i + 1;
    std::string Text;
    // Each slash left in From is one folder to climb. From "/s03/deep/p005.html" to
    // "/s03/img/i002.png", Common is 5 and "deep/p005.html" holds one slash, which gives
    // "../img/i002.png".
    for (std::size_t i = Common; i < From.size(); ++i)
        if (From[i] == '/')
            Text += "../";
    return Text + To.substr(Common);
}

// Appends to Out, taking one draw per word, and ends with a full stop and a space so that
// sentences can follow each other directly.
void Sentence(Random& R, std::string& Out, int WordCount) {
    for (int i = 0; i < WordCount; ++i) {
        std::string_view Word = Words[static_cast<std::size_t>(R.Below(Words.size()))];
        if (i == 0) {
            // Upper case by ASCII arithmetic, independent of the locale: "river" becomes "River".
            Out += static_cast<char>(Word[0] - 'a' + 'A');
            Out += Word.substr(1);
        } else {
            Out += ' ';
            Out += Word;
        }
    }
    Out += ". ";
}

// Writes everything up to the logo and leaves body open for the caller to close. A negative
// Section marks the root page, which belongs to no section. The links mix addresses relative to
// the page with ones starting at the root, so a reader of the site has to resolve both forms.
std::string Head(const std::string& Path, const std::string& Title, int Section) {
    std::string Text = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>" +
                       Title + "</title>\n";
    Text += "<link rel=\"stylesheet\" href=\"" + Relative(Path, "/css/site.css") + "\">\n";
    if (Section >= 0) {
        Text += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
                Relative(Path, SectionFolder(Section) + "style.css") + "\">\n";
        Text += "<script src=\"" + SectionFolder(Section) + "section.js\"></script>\n";
    } else {
        // This address has no "../" and is right only for a page in the root folder, the one
        // caller that passes a negative Section.
        Text += "<script src=\"js/lib.js\"></script>\n";
    }
    Text += "<script src=\"" + Relative(Path, "/js/app.js") + "\"></script>\n";
    Text += "</head>\n<body>\n<div class=\"logo\"><a href=\"" + Relative(Path, "/index.html") +
            "\"><img src=\"/img/logo.png\" alt=\"Home\" width=\"120\" height=\"40\"></a></div>\n";
    return Text;
}

std::string Navigation(const std::string& Path, int Section, int Sections) {
    std::string Text = "<ul class=\"nav\">\n";
    // Lists at most eight sections, starting with the page's own and wrapping at the end: section
    // 10 of 12 gives 10, 11, 0, 1, 2, 3, 4, 5. With fewer than eight sections the second condition
    // stops before one repeats.
    for (int i = 0; i < 8 && i < Sections; ++i) {
        const int Target = (Section + i + Sections) % Sections;
        Text += "<li><a href=\"" + Relative(Path, SectionFolder(Target) + "index.html") +
                "\">Section " + std::to_string(Target) + "</a></li>\n";
    }
    return Text + "</ul>\n";
}

// Builds one page from header, navigation, random paragraphs, pictures and pager. The section,
// page and image counts in O must be above zero, since they serve as bounds and divisors here.
std::string Page(Random& R, const SiteOptions& O, int Section, int Page) {
    const std::string Path = PagePath(Section, Page);
    std::string Text = Head(
        Path, "Section " + std::to_string(Section) + ", page " + std::to_string(Page), Section);
    Text += Navigation(Path, Section, O.Sections);
    Text +=
        "<h1>Page " + std::to_string(Page) + " of section " + std::to_string(Section) + "</h1>\n";
    // Gives 6 to 13 paragraphs. The minimum of six means that paragraphs 1, 3 and 5, which carry
    // pictures below, exist on every page.
    const int Paragraphs = 6 + R.Below(8);
    for (int p = 0; p < Paragraphs; ++p) {
        Text += "<p>";
        const int Sentences = 3 + R.Below(5);
        for (int s = 0; s < Sentences; ++s)
            Sentence(R, Text, 6 + R.Below(10));
        // A link to a page elsewhere: relative, or absolute from the root.
        const int ToSection = R.Below(O.Sections);
        const int ToPage = R.Below(O.PagesPerSection);
        const std::string Target = PagePath(ToSection, ToPage);
        // Paragraphs 0, 3, 6 and so on link from the root, the others relative to the page. The
        // target is drawn from the ranges GenerateSite stores, so it names an existing page,
        // possibly this one.
        Text += "See <a href=\"" + (p % 3 == 0 ? Target : Relative(Path, Target)) + "\">" +
                "page " + std::to_string(ToPage) + " of section " + std::to_string(ToSection) +
                "</a>.</p>\n";
        if (p == 1 || p == 3 || p == 5) {
            // Spreads the pictures without a draw: page 4, paragraph 3, with 20 images gives (4 *
            // 4 + 3) % 20 = 19.
            const int Image = (Page * (p + 1) + p) % O.ImagesPerSection;
            Text += "<p><img src=\"" + Relative(Path, ImagePath(Section, Image)) +
                    "\" alt=\"figure\" width=\"200\" height=\"150\"></p>\n";
        }
    }
    // Every image of the folder is used by some page.
    Text += "<p class=\"thumb\"><img src=\"" +
            Relative(Path, ImagePath(Section, Page % O.ImagesPerSection)) + "\" alt=\"\"></p>\n";
    Text += "<div class=\"pager\">";
    if (Page > 0)
        Text += "<a href=\"" + Relative(Path, PagePath(Section, Page - 1)) + "\">previous</a> ";
    // The first page has no "previous" and the last no "next", so the pager links form one chain
    // through the section and never leave it.
    if (Page + 1 < O.PagesPerSection)
        Text += "<a href=\"" + Relative(Path, PagePath(Section, Page + 1)) + "\">next</a>";
    Text += "</div>\n<footer><a href=\"" + Relative(Path, SectionFolder(Section) + "index.html") +
            "\">Back to the section</a></footer>\n</body>\n</html>\n";
    return Text;
}

// Links to every page of the section, so with the root index linking to every section index, each
// page can be reached in two steps from "/index.html".
std::string SectionIndex(Random& R, const SiteOptions& O, int Section) {
    const std::string Path = SectionFolder(Section) + "index.html";
    std::string Text = Head(Path, "Section " + std::to_string(Section), Section);
    Text += Navigation(Path, Section, O.Sections);
    Text += "<h1>Section " + std::to_string(Section) + "</h1>\n<p>";
    Sentence(R, Text, 20);
    Text += "</p>\n<ol>\n";
    for (int Page = 0; Page < O.PagesPerSection; ++Page)
        Text += "<li><a href=\"" + Relative(Path, PagePath(Section, Page)) + "\">Page " +
                std::to_string(Page) + "</a></li>\n";
    return Text + "</ol>\n</body>\n</html>\n";
}

std::string RootIndex(Random& R, const SiteOptions& O) {
    std::string Text = Head("/index.html", "Generated site", -1);
    Text += "<h1>Generated site</h1>\n<p>";
    Sentence(R, Text, 30);
    Text += "</p>\n<ul>\n";
    for (int Section = 0; Section < O.Sections; ++Section)
        Text += "<li><a href=\"" + Relative("/index.html", SectionFolder(Section) + "index.html") +
                "\">Section " + std::to_string(Section) + "</a></li>\n";
    return Text + "</ul>\n</body>\n</html>\n";
}

std::string SectionStyle(Random& R, const SiteOptions& O, int Section) {
    // Addresses in a style sheet are resolved against the sheet, not the page using it: from
    // "/s03/style.css" this import leads to "/css/base.css", and "img/" below to "/s03/img/".
    std::string Text = "@import \"../css/base.css\";\n";
    // The sum lies between 100000 and 899999, so it has six decimal digits in every case and reads
    // as a valid hexadecimal colour.
    Text += ".hero { background: #" + std::to_string(100000 + R.Below(800000)) + " url(img/i" +
            Three(Section % O.ImagesPerSection) + ".png) no-repeat; }\n";
    for (int i = 0; i < 40; ++i)
        Text += ".s" + Two(Section) + "-r" + std::to_string(i) +
                " { margin: " + std::to_string(R.Below(20)) + "px " + std::to_string(R.Below(20)) +
                "px; color: #" + std::to_string(100000 + R.Below(800000)) + "; }\n";
    return Text;
}

// Name becomes part of each function's name, as in "section03_0", so it has to be usable in a
// JavaScript identifier. The length grows with Functions.
std::string Script(Random& R, const std::string& Name, int Functions) {
    std::string Text = "// " + Name + "\n\"use strict\";\n";
    for (int i = 0; i < Functions; ++i) {
        Text += "function " + Name + "_" + std::to_string(i) + "(element, count) {\n";
        Text += "  var total = " + std::to_string(R.Below(1000)) + ";\n";
        Text += "  for (var i = 0; i < count; i++) { total += element.children.length * i; }\n";
        Text += "  element.setAttribute(\"data-total\", String(total));\n  return total;\n}\n";
    }
    return Text;
}

// A PNG signature followed by noise: what matters to a copier is the type
// and the size, not the picture.
std::string Image(Random& R, int Size) {
    // The signature holds no zero byte, so all eight bytes are taken from the literal.
    std::string Text = "\x89PNG\r\n\x1a\n";
    // One draw per byte, of which the low eight bits are kept: a Size of 200 takes 192 draws after
    // the signature. A Size of eight or less leaves the signature alone.
    while (static_cast<int>(Text.size()) < Size)
        Text += static_cast<char>(R.Next() & 0xff);
    return Text;
}

} // namespace

// Looks for the exact path, so a folder such as "/s03/" does not find its index.html. The pointer
// leads into this site's own map and must not outlive it; an unknown path gives null.
const SiteFile* GeneratedSite::Find(const std::string& Path) const {
    const auto It = Files.find(Path);
    return It == Files.end() ? nullptr : &It->second;
}

GeneratedSite GenerateSite(const SiteOptions& O) {
    GeneratedSite Site;
    // The fixed seed starts the same sequence of draws on each run; another seed gives different
    // text, sizes and link targets.
    Random R(20261217);
    // Stores a file and keeps the totals in step. Size and type are read before the strings are
    // moved away. A path added twice would be counted twice but stored once, so callers pass
    // distinct paths.
    auto Add = [&Site](const std::string& Path, std::string Type, std::string Body) {
        Site.Bytes += static_cast<std::int64_t>(Body.size());
        if (Type == "text/html")
            ++Site.Pages;
        Site.Files[Path] = SiteFile{std::move(Type), std::move(Body)};
    };
    const std::string Html = "text/html";
    Add("/index.html", Html, RootIndex(R, O));
    // The shared sheets use quoted, unquoted, relative and root addresses, and each of them names
    // a file added below.
    Add("/css/site.css", "text/css",
        "@import url(\"base.css\");\nbody { background: #fff url(../img/bg.png) repeat-x; }\n"
        ".logo { background-image: url('/img/logo.png'); }\n");
    Add("/css/base.css", "text/css",
        "body { font: 14px/1.4 sans-serif; }\nli { list-style: url(../img/dot.png); }\n");
    Add("/js/app.js", "application/javascript", Script(R, "app", 30));
    Add("/js/lib.js", "application/javascript", Script(R, "lib", 200));
    Add("/img/logo.png", "image/png", Image(R, 6000));
    Add("/img/bg.png", "image/png", Image(R, 1500));
    Add("/img/dot.png", "image/png", Image(R, 200));
    for (int Section = 0; Section < O.Sections; ++Section) {
        const std::string Folder = SectionFolder(Section);
        Add(Folder + "index.html", Html, SectionIndex(R, O, Section));
        Add(Folder + "style.css", "text/css", SectionStyle(R, O, Section));
        Add(Folder + "section.js", "application/javascript",
            Script(R, "section" + Two(Section), 12));
        // The loop variable hides the function Image, hence the qualified call below. Images 0, 7,
        // 14 and so on get 40000 to 79999 bytes, the others 800 to 12799.
        for (int Image = 0; Image < O.ImagesPerSection; ++Image)
            // Mostly small pictures, a few large ones.
            Add(ImagePath(Section, Image), "image/png",
                sitegen::Image(R, Image % 7 == 0 ? 40000 + R.Below(40000) : 800 + R.Below(12000)));
        // Named PageNo because a variable called Page would hide the function called in this loop.
        for (int PageNo = 0; PageNo < O.PagesPerSection; ++PageNo)
            Add(PagePath(Section, PageNo), Html, Page(R, O, Section, PageNo));
    }
    return Site;
}

} // namespace sitegen
