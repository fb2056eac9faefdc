// Writing a feed: RSS 2.0 in windows-1252, one element a line, lines ended
// by CR LF. Characters the code page lacks are written as numeric character
// references, so every text reads back as it was.
#include "sites/RSSData.h"

#include "foundation/DateUtil.h"
#include "foundation/UrlEscape.h"
#include "foundation/Windows1252.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <array>

namespace {

// Line and Simple both end their output with this. A line break inside a value is not converted to
// it: in element text it stays a bare LF.
constexpr std::string_view LineEnd = "\r\n";
// The docs element names the page that describes the RSS 2.0 format.
constexpr std::string_view FormatDocsAddress = "https://cyber.harvard.edu/rss/rss.html";

void AppendReference(std::string& Out, char32_t Code) {
    Out += "&#";
    Out += std::to_string(static_cast<std::uint32_t>(Code));
    Out += ';';
}

// Text for the document: markup characters as entities, then every
// character in windows-1252 or as a character reference. A CR (and in an
// attribute also a tab or LF) is a reference too, since an XML reader would
// change it; NUL has no form in XML and is dropped.
std::string Enc(std::string_view S, bool InAttribute = false) {
    // Markup is escaped before the references are added. In the other order the ampersand of a
    // reference such as &#20013; would itself be escaped, and a reader would show the reference
    // instead of the character.
    const std::string Encoded = XMLEncode(S);
    std::string Out;
    Out.reserve(Encoded.size());
    // The loop has no step of its own: NextUTF8 moves Pos past the character it decodes.
    for (std::size_t Pos = 0; Pos < Encoded.size();) {
        const char32_t Code = NextUTF8(Encoded, Pos);
        if (Code == 0) {
            continue;
        }
        const bool Kept = Code >= 0x20 || ((Code == '\t' || Code == '\n') && !InAttribute);
        // Control characters that are not kept share the -1 path with characters the code page
        // lacks. A CR becomes &#13;, a tab in an attribute &#9;, and U+4E2D becomes &#20013;,
        // while the euro sign fits in one byte.
        const int Byte = Kept ? Windows1252Byte(Code) : -1;
        if (Byte >= 0) {
            Out += static_cast<char>(Byte);
        } else {
            AppendReference(Out, Code);
        }
    }
    return Out;
}

std::string DateText(TDateTime Date) {
    return DateTimeToInternetStr({}, Date);
}

// Text goes out as it stands, so callers must have passed any values in it through Enc or
// Attribute. Indent counts spaces, one a level, and must not be negative, since the cast would
// turn it into a huge count.
void Line(std::string& Out, int Indent, std::string_view Text) {
    Out.append(static_cast<std::size_t>(Indent), ' ');
    Out += Text;
    Out += LineEnd;
}

// Only Value is escaped; Name must already be a valid element name. An empty Value still gives an
// element, as in <title></title>.
void Simple(std::string& Out, int Indent, std::string_view Name, std::string_view Value) {
    Out.append(static_cast<std::size_t>(Indent), ' ');
    Out += '<';
    Out += Name;
    Out += '>';
    Out += Enc(Value);
    Out += "</";
    Out += Name;
    Out += '>';
    Out += LineEnd;
}

void SimpleIfAny(std::string& Out, int Indent, std::string_view Name, std::string_view Value) {
    if (!Value.empty()) {
        Simple(Out, Indent, Name, Value);
    }
}

// The leading space lets callers append attributes straight after the element name or after one
// another.
std::string Attribute(std::string_view Name, std::string_view Value) {
    return " " + std::string(Name) + "=\"" + Enc(Value, true) + "\"";
}

// A domain without a category still gives an element, with the attribute and no text; only when
// both are empty is nothing written.
void CategoryLine(std::string& Out, int Indent, const std::string& Category,
                  const std::string& Domain) {
    if (Category.empty() && Domain.empty()) {
        return;
    }
    std::string Text = "<category";
    if (!Domain.empty()) {
        Text += Attribute("domain", Domain);
    }
    Line(Out, Indent, Text + ">" + Enc(Category) + "</category>");
}

// The joined text is not escaped; callers pass it through Simple or Attribute, which do that once.
std::string JoinProducts(const std::vector<std::string>& Products) {
    std::string Text;
    for (std::size_t I = 0; I < Products.size(); ++I) {
        if (I > 0) {
            Text += ", ";
        }
        Text += Products[I];
    }
    return Text;
}

// Indexed by the day number that SkipDay takes, so the order must stay Monday = 0 to Sunday = 6.
constexpr std::array<std::string_view, 7> DayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

} // namespace

// ---------------------------------------------------------------- TRSSItem

void TRSSItem::WriteItem(std::string& Out) const {
    Line(Out, 2, "<item>");
    Simple(Out, 3, "title", Title);
    SimpleIfAny(Out, 3, "link", Link);
    Simple(Out, 3, "description", Description);
    SimpleIfAny(Out, 3, "author", Author);
    CategoryLine(Out, 3, Category, CategoryDomain);
    SimpleIfAny(Out, 3, "comments", Comments);
    // One set field is enough to write all three attributes: a length of 500 alone gives an empty
    // url, length 500 and an empty type.
    if (!EnclosureURL.empty() || !EnclosureType.empty() || EnclosureLength != 0) {
        Line(Out, 3,
             "<enclosure" + Attribute("url", EnclosureURL) +
                 Attribute("length", std::to_string(EnclosureLength)) +
                 Attribute("type", EnclosureType) + " />");
    }
    if (!GUID.empty() || IsPermaLink) {
        Line(Out, 3,
             std::string("<guid") + (IsPermaLink ? Attribute("ispermalink", "True") : "") + ">" +
                 Enc(GUID) + "</guid>");
    }
    // Zero stands for no date.
    if (FPubDate != 0) {
        Simple(Out, 3, "pubdate", DateText(FPubDate));
    }
    if (!Source.empty() || !SourceURL.empty()) {
        Line(Out, 3,
             std::string("<source") + (SourceURL.empty() ? "" : Attribute("url", SourceURL)) + ">" +
                 Enc(Source) + "</source>");
    }
    // The targeting elements are written only when the owning feed asks for them. An item without
    // an owner leaves them out, and the null test must come first.
    if (FOwner != nullptr && FOwner->WriteTargeting) {
        // Zero means no bound here and for versionlt, so a bound of 0 cannot be written.
        if (VersionGTEQ != 0) {
            Simple(Out, 3, "versiongteq", std::to_string(VersionGTEQ));
        }
        if (VersionLT != 0) {
            Simple(Out, 3, "versionlt", std::to_string(VersionLT));
        }
        Simple(Out, 3, "expires", DateText(Expires));
        if (!Products.empty()) {
            Simple(Out, 3, "products", JoinProducts(Products));
        }
        for (int I = 0; I < Appends.Count(); ++I) {
            const TAppendItem& Fragment = *Appends.Items(I);
            Line(Out, 3,
                 "<append" + Attribute("products", JoinProducts(Fragment.Products)) + ">" +
                     Enc(Fragment.Text) + "</append>");
        }
    }
    Line(Out, 2, "</item>");
}

// ---------------------------------------------------------------- TRSSData

std::string TRSSData::SaveToText() const {
    // Checked before anything is built, so an unsupported format yields an exception and no
    // partial text.
    if (Format != 1) {
        throw ERSSError("Save file format unupported");
    }
    std::string Out;
    // The encoding named here must match the bytes Enc produces; change both together.
    Line(Out, 0, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    Line(Out, 0, "<rss version=\"2.0\">");
    Line(Out, 1, "<channel>");
    Simple(Out, 2, "title", Title);
    Simple(Out, 2, "link", Link);
    Simple(Out, 2, "description", Description);
    SimpleIfAny(Out, 2, "language", Language);
    SimpleIfAny(Out, 2, "copyright", Copyright);
    SimpleIfAny(Out, 2, "managingEditor", ManagingEditor);
    SimpleIfAny(Out, 2, "webmaster", WebMaster);
    if (PubDate != 0) {
        Simple(Out, 2, "pubDate", DateText(PubDate));
    }
    // The stored date only decides whether the element appears; its value is not written. Two
    // saves of the same feed can therefore differ in this line.
    if (LastBuildDate != 0) {
        // The build is this writing.
        Simple(Out, 2, "lastbuilddate", DateText(Now()));
    }
    CategoryLine(Out, 2, Category, CategoryDomain);
    SimpleIfAny(Out, 2, "generator", GeneratorText);
    Simple(Out, 2, "docs", FormatDocsAddress);
    SimpleIfAny(Out, 2, "rating", Rating);

    // Tested first so that a feed with no skipped hours gets no empty element. Hours are numbered
    // 1 to 24, unlike the days below, which start at 0.
    if (std::find(FSkipHours.begin(), FSkipHours.end(), true) != FSkipHours.end()) {
        Line(Out, 2, "<skiphours>");
        for (int Hour = 1; Hour <= 24; ++Hour) {
            if (SkipHour(Hour)) {
                Simple(Out, 3, "hour", std::to_string(Hour));
            }
        }
        Line(Out, 2, "</skiphours>");
    }
    if (std::find(FSkipDays.begin(), FSkipDays.end(), true) != FSkipDays.end()) {
        Line(Out, 2, "<skipdays>");
        for (int Day = 0; Day < 7; ++Day) {
            if (SkipDay(Day)) {
                Simple(Out, 3, "day", DayNames[static_cast<std::size_t>(Day)]);
            }
        }
        Line(Out, 2, "</skipdays>");
    }

    // 88 by 31 is the image size RSS 2.0 assumes when none is given, so those values count as
    // unset. A width of 100 alone writes the element, with empty url, title and link, and no
    // height.
    if (!ImageURL.empty() || !ImageTitle.empty() || !ImageLink.empty() ||
        !ImageDescription.empty() || ImageWidth != 88 || ImageHeight != 31) {
        Line(Out, 2, "<image>");
        Simple(Out, 3, "url", ImageURL);
        Simple(Out, 3, "title", ImageTitle);
        Simple(Out, 3, "link", ImageLink);
        if (ImageWidth != 88) {
            Simple(Out, 3, "width", std::to_string(ImageWidth));
        }
        if (ImageHeight != 31) {
            Simple(Out, 3, "height", std::to_string(ImageHeight));
        }
        SimpleIfAny(Out, 3, "description", ImageDescription);
        Line(Out, 2, "</image>");
    }

    // Port 80 counts as unset when deciding whether to write the element, but once it is written
    // the port is always included, even 80.
    if (!CloudDomain.empty() || !CloudPath.empty() || !CloudRegisterProcedure.empty() ||
        !CloudProtocol.empty() || CloudPort != 80) {
        Line(Out, 2,
             "<cloud" + Attribute("domain", CloudDomain) +
                 Attribute("port", std::to_string(CloudPort)) + Attribute("path", CloudPath) +
                 Attribute("registerprocedure", CloudRegisterProcedure) +
                 Attribute("protocol", CloudProtocol) + " />");
    }
    if (TTL != 0) {
        Simple(Out, 2, "ttl", std::to_string(TTL));
    }
    if (!TextInputTitle.empty() || !TextInputDescription.empty() || !TextInputName.empty() ||
        !TextInputLink.empty()) {
        Line(Out, 2, "<textinput>");
        Simple(Out, 3, "title", TextInputTitle);
        Simple(Out, 3, "description", TextInputDescription);
        Simple(Out, 3, "name", TextInputName);
        Simple(Out, 3, "link", TextInputLink);
        Line(Out, 2, "</textinput>");
    }

    // Items come last in the channel, in list order, each appending to the same string.
    for (const auto& Item : FItems.List()) {
        Item->WriteItem(Out);
    }
    Line(Out, 1, "</channel>");
    Line(Out, 0, "</rss>");
    return Out;
}

void TRSSData::SaveToFile(const std::string& FileName) const {
    // The whole text is built before the file is touched, so an exception from SaveToText leaves
    // an existing file as it was.
    const std::string Text = SaveToText();
    if (!platform::ReplaceFileSafely(FileName, Text)) {
        throw ERSSError("Cannot create file " + FileName);
    }
}
