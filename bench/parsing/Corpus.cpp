/*
 * Generates synthetic web pages, scripts and style sheets in memory as input for the parsing
 * benchmarks. Small helpers each return or append a piece of text, taking their choices from a
 * generator passed by reference, and MakePage joins such pieces into a whole HTML document.
 * Because one generator state runs through the whole build, adding, dropping or moving a single
 * draw changes the text that follows it, and timings can then no longer be compared with those
 * taken before. The result is built once, on first use, and shared from then on.
 */
#include "bench/parsing/Corpus.h"

#include <cstdint>
#include <string>

namespace {

// A small fixed generator: the corpus must be the same on every machine, which
// the standard distributions do not promise.
class TGen {
public:
    // Seed must not be zero: the shifts and XORs of Next turn a zero state into zero again, so
    // each draw would be 0.
    explicit TGen(uint64_t Seed) : FState(Seed) {}
    // One step of a 64-bit xorshift. The shifts 13, 7 and 17 belong together as a set with full
    // period, so none can be changed alone. The result is bits 16 to 47 of the new state.
    uint32_t Next() {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return static_cast<uint32_t>(FState >> 16);
    }
    // Gives 0 to N - 1. N must be above zero, since a remainder by zero is undefined; the
    // remainder is taken unsigned so that it cannot come out negative.
    int Below(int N) { return static_cast<int>(Next() % static_cast<uint32_t>(N)); }
    // Chance(30) holds for the draws 0 to 29 out of 0 to 99; 0 would never hold and 100 always
    // would.
    bool Chance(int Percent) { return Below(100) < Percent; }
    // N is deduced from the array, so a table given to Pick can grow without a count to correct. A
    // plain pointer does not match, which is why Address needs the count beside its table.
    template <typename T, size_t N> const T& Pick(const T (&Items)[N]) {
        return Items[static_cast<size_t>(Below(static_cast<int>(N)))];
    }

private:
    uint64_t FState;
};

const char* const Words[] = {"the",     "quick",    "brown",   "fox",     "jumps",   "over",
                             "lazy",    "dog",      "website", "archive", "offline", "copy",
                             "update",  "schedule", "filter",  "link",    "page",    "server",
                             "network", "download", "folder",  "report",  "cookie",  "login"};
// Quotes and angle brackets appear here only in escaped form, so an entity can stand in text or in
// a quoted attribute value without ending it.
const char* const Entities[] = {"&amp;", "&nbsp;", "&#8217;", "&copy;",  "&lt;",
                                "&gt;",  "&quot;", "&#169;",  "&eacute;"};
const char* const Folders[] = {"",           "news/", "products/",  "img/",
                               "static/js/", "css/",  "blog/2023/", "docs/guide/"};
// The query form spells its ampersand as an entity, as HTML attribute values want it. PageAddress
// hands the same spelling to ScriptCode too.
const char* const Extensions[] = {".html", ".htm", ".php?id=12&amp;lang=en", ".aspx", "/"};
const char* const ImageExtensions[] = {".jpg", ".png", ".gif", ".webp", ".svg"};
const char* const Classes[] = {"nav-item",  "btn btn-primary",  "card", "col-md-4",       "active",
                               "hidden-xs", "text-muted small", "row",  "container-fluid"};

std::string Word(TGen& G) {
    return G.Pick(Words);
}

std::string Sentence(TGen& G, int Count) {
    std::string S;
    for (int I = 0; I < Count; ++I) {
        if (I > 0)
            S += ' ';
        S += Word(G);
        if (G.Chance(6))
            S += G.Pick(Entities);
    }
    return S;
}

// ExtCount must not exceed the length of Ext, as the index is drawn below it without a check. For
// example, Kind 7 with the folder "news/", the words fox and dog, the number 42 and ".html" gives
// the relative address "news/fox-dog42.html".
std::string Address(TGen& G, const char* const* Ext, int ExtCount) {
    std::string A;
    const int Kind = G.Below(10);
    // Of ten draws, 0 to 2 give an absolute address on one of five hosts, 3 one without a scheme,
    // 4 and 5 one from the root, and 6 to 9 add nothing, which leaves a relative address.
    if (Kind < 3)
        A = "http://www.site" + std::to_string(G.Below(5)) + ".test/";
    else if (Kind < 4)
        A = "//cdn.site.test/";
    else if (Kind < 6)
        A = "/";
    A += G.Pick(Folders);
    A += Word(G) + "-" + Word(G) + std::to_string(G.Below(500));
    A += Ext[G.Below(ExtCount)];
    if (G.Chance(10))
        A += "#section" + std::to_string(G.Below(9));
    return A;
}

std::string PageAddress(TGen& G) {
    return Address(G, Extensions, 5);
}

std::string ImageAddress(TGen& G) {
    return Address(G, ImageExtensions, 5);
}

// An attribute in double quotes mostly, else in single quotes or bare, as
// far as its value allows. libwget's URL extractor gives up on a page at a
// bare value that begins with "/", so such values are quoted: the peers are
// compared on whole pages.
std::string Attr(const std::string& Name, const std::string& Value, TGen& G) {
    // Forms 0 to 6 ask for double quotes, 7 and 8 for single ones and 9 for none; the value can
    // overrule each of these.
    const int Form = G.Below(10);
    std::string Quote = "\"";
    // A double quote in the value forces single quotes whatever the form, while a single quote in
    // it only rules out the switch made by forms 7 to 9.
    if (Value.find('"') != std::string::npos ||
        (Form >= 7 && Value.find('\'') == std::string::npos))
        Quote = "'";
    // Without quotes a space or ">" would end the value early, and an empty value would leave
    // nothing after the "=". So form 9 writes class=card bare, but "btn btn-primary" keeps the
    // single quotes chosen above.
    if (Form == 9 && !Value.empty() && Value[0] != '/' &&
        Value.find_first_of(" >\"'") == std::string::npos)
        Quote.clear();
    std::string S = " " + Name + "=";
    S += Quote;
    S += Value;
    S += Quote;
    return S;
}

void CSSRules(TGen& G, std::string& S, int Count) {
    for (int I = 0; I < Count; ++I) {
        if (G.Chance(8))
            S += "/* " + Sentence(G, 6) + " */\n";
        if (G.Chance(5))
            S += "@media (max-width: " + std::to_string(400 + G.Below(800)) + "px) {\n";
        S += '.';
        S += Word(G) + "-" + Word(G) + " ." + Word(G) + ", #" + Word(G) + " > a:hover {\n";
        S += "  margin: " + std::to_string(G.Below(20)) + "px " + std::to_string(G.Below(20)) +
             "px;\n  color: #" + std::to_string(100 + G.Below(899)) + ";\n";
        // Two rules in five carry an image address, in the three spellings CSS allows for url():
        // bare, in double quotes or in single quotes. The same Quote is used on both sides so that
        // they match.
        if (G.Chance(40)) {
            const char* const Quotes[] = {"", "\"", "'"};
            const std::string Quote = G.Pick(Quotes);
            S += "  background: #fff url(";
            S += Quote;
            S += ImageAddress(G);
            S += Quote;
            S += ") no-repeat 0 0;\n";
        }
        S += "  font: 12px/1.5 \"Helvetica Neue\", Arial, sans-serif;\n}\n";
        if (G.Chance(5))
            S += "}\n";
    }
}

// Appends Count pieces, each one of eight kinds with equal chance. Several hold what a parser
// could mistake for markup or for the end of a string: comparisons with "<", a link built from
// string parts, quotes within quotes. None contains a closing script tag, so a block placed in a
// page ends only at its own.
void ScriptCode(TGen& G, std::string& S, int Count) {
    for (int I = 0; I < Count; ++I) {
        const int Kind = G.Below(8);
        // Drawn before the switch, though only kinds 0 and 1 use it, so each piece spends these
        // two draws; moving it into the cases would shift the rest of the corpus.
        const std::string F = Word(G) + std::to_string(G.Below(99));
        switch (Kind) {
        case 0:
            S += "function " + F +
                 "(a, b) {\n  if (a < b && b > 0) { return a + b; }\n"
                 "  for (var i = 0; i < a.length; i++) { total += a[i]; }\n  return null;\n}\n";
            break;
        case 1:
            S += "var " + F + " = \"" + PageAddress(G) + "\";\n";
            break;
        case 2:
            S += "document.getElementById('" + Word(G) + "').innerHTML = '<a href=\"' + base + '" +
                 PageAddress(G) + "\">" + Word(G) + "</a>';\n";
            break;
        case 3:
            S += "$.ajax({url: \"" + PageAddress(G) + "\", type: 'GET', data: {q: '" + Word(G) +
                 "'}, success: function(d) { render(d, \"" + Word(G) + "\"); }});\n";
            break;
        case 4:
            S += "// " + Sentence(G, 8) + "\n";
            break;
        case 5:
            // In the script this reads 'it\'s "word"' followed by a regular expression, so a
            // scanner has to honour the escaped quote and must not take the slashes for a comment.
            S += "var s = 'it\\'s \"" + Word(G) + "\"', re = /^[a-z]+\\.(png|gif)$/i;\n";
            break;
        case 6:
            S += "window.config = {\"api\": \"" + PageAddress(G) +
                 "\", \"retries\": " + std::to_string(G.Below(9)) + ", \"name\": \"" +
                 Sentence(G, 3) + "\"};\n";
            break;
        default:
            S += "if (x <= " + std::to_string(G.Below(100)) + ") { img.src = \"" + ImageAddress(G) +
                 "\"; }\n";
            break;
        }
    }
}

// The skeleton is fixed and the draws fill it in: 25 menu links and 12 sections of four paragraphs
// with a link each give 73 link elements in the markup of each page, besides the link text inside
// scripts.
std::string MakePage(TGen& G) {
    std::string S = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    S += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    for (int I = 0; I < 6; ++I)
        S += "<meta" + Attr("name", Word(G), G) + Attr("content", Sentence(G, 8), G) + ">\n";
    S += "<title>" + Sentence(G, 5) + "</title>\n";
    for (int I = 0; I < 5; ++I)
        S += "<link" + Attr("rel", G.Chance(70) ? "stylesheet" : "preload", G) +
             Attr("href", Address(G, Extensions, 5), G) + Attr("type", "text/css", G) +
             Attr("media", "all", G) + ">\n";
    S += "<style type=\"text/css\">\n";
    CSSRules(G, S, 25);
    // The script body sits in an HTML comment, the old way of hiding it from browsers without
    // scripts. The closing "-->" stands behind "//" so that the script itself reads it as a
    // comment.
    S += "</style>\n<script type=\"text/javascript\">\n<!--\n";
    ScriptCode(G, S, 30);
    S += "// -->\n</script>\n";
    for (int I = 0; I < 4; ++I)
        S += "<script" + Attr("src", Address(G, Extensions, 5), G) + " async defer></script>\n";
    S += "</head>\n<body" + Attr("class", G.Pick(Classes), G) +
         Attr("onload", "init('" + Word(G) + "'); track(\"load\")", G) + ">\n";
    S += "<!-- header -->\n<div id=\"header\" class=\"container-fluid\"><ul class=\"nav\">\n";
    for (int I = 0; I < 25; ++I)
        S += "<li" + Attr("class", G.Pick(Classes), G) + "><a" + Attr("href", PageAddress(G), G) +
             Attr("title", Sentence(G, 3), G) + Attr("class", G.Pick(Classes), G) +
             Attr("data-id", std::to_string(I), G) +
             Attr("data-track", Word(G) + "-" + Word(G), G) +
             (G.Chance(30) ? Attr("onclick", "return go('" + PageAddress(G) + "', 1)", G) : "") +
             ">" + Sentence(G, 2) + "</a></li>\n";
    S += "</ul></div>\n";
    for (int Section = 0; Section < 12; ++Section) {
        S += "<div class=\"row\"><div class=\"col-md-8\">\n<h2 id=\"s" + std::to_string(Section) +
             "\">" + Sentence(G, 6) + "</h2>\n";
        for (int P = 0; P < 4; ++P) {
            S += "<p>" + Sentence(G, 25);
            S += " <a" + Attr("href", PageAddress(G), G) + Attr("rel", "nofollow", G) + ">" +
                 Sentence(G, 3) + "</a> " + Sentence(G, 15) + "</p>\n";
        }
        // Each image brings at least three addresses, one in src and two in srcset. The generated
        // addresses hold no comma or space, so the ", " between the srcset candidates splits them
        // cleanly.
        S += "<img" + Attr("src", ImageAddress(G), G) +
             Attr("srcset", ImageAddress(G) + " 2x, " + ImageAddress(G) + " 3x", G) +
             Attr("alt", Sentence(G, 4), G) + Attr("width", std::to_string(100 + G.Below(500)), G) +
             Attr("height", std::to_string(100 + G.Below(300)), G) + Attr("loading", "lazy", G) +
             (G.Chance(40) ? Attr("style", "border:0; background:url(" + ImageAddress(G) + ")", G)
                           : "") +
             ">\n";
        // The optional blocks from here on make sections differ in size; a table alone adds 5 rows
        // of 4 cells, thus 20 background addresses.
        if (G.Chance(30)) {
            S += "<table class=\"data\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\">\n";
            for (int R = 0; R < 5; ++R) {
                S += "<tr>";
                for (int C = 0; C < 4; ++C)
                    S += "<td" + Attr("background", ImageAddress(G), G) + ">" + Sentence(G, 3) +
                         "</td>";
                S += "</tr>\n";
            }
            S += "</table>\n";
        }
        if (G.Chance(20)) {
            S += "<form" + Attr("action", PageAddress(G), G) + Attr("method", "post", G) + ">\n";
            for (int F = 0; F < 4; ++F)
                S += "<input" + Attr("type", "text", G) + Attr("name", Word(G), G) +
                     Attr("value", Word(G), G) + Attr("placeholder", Sentence(G, 3), G) + ">\n";
            S += "<input type=\"submit\" value=\"Send\"></form>\n";
        }
        if (G.Chance(25))
            S += "<!-- " + Sentence(G, 12) + " -->\n";
        if (G.Chance(15)) {
            S += "<script>\n";
            ScriptCode(G, S, 6);
            S += "</script>\n";
        }
        S += "</div></div>\n";
    }
    S += "<div id=\"footer\"><p>&copy; 2024 " + Sentence(G, 6) + "</p></div>\n</body>\n</html>\n";
    return S;
}

// Pages, scripts and style sheets draw from the same generator in this order, so changing the
// number of pages also changes the text of the scripts and style sheets after them.
TBenchCorpus Build() {
    TBenchCorpus Corpus;
    TGen G(0x5eed1234abcdULL);
    for (int I = 0; I < 60; ++I)
        Corpus.Pages.push_back(MakePage(G));
    for (int I = 0; I < 12; ++I) {
        std::string S;
        ScriptCode(G, S, 700);
        Corpus.Scripts.push_back(std::move(S));
    }
    for (int I = 0; I < 12; ++I) {
        // CSS accepts @charset only at the very start and @import only before the ordinary rules,
        // so both precede CSSRules. The two imports cover the url() form and the plain string
        // form.
        std::string S = "@charset \"utf-8\";\n@import url(\"";
        S += Address(G, Extensions, 5) + "\");\n@import '";
        S += Address(G, Extensions, 5) + "';\n";
        CSSRules(G, S, 220);
        Corpus.StyleSheets.push_back(std::move(S));
    }
    return Corpus;
}

} // namespace

// The first call pays for building the whole corpus, so it belongs outside a timed section.
// Initialisation of a local static is thread-safe, and the reference stays valid until the
// program's statics are destroyed.
const TBenchCorpus& TBenchCorpus::Get() {
    static const TBenchCorpus Corpus = Build();
    return Corpus;
}
