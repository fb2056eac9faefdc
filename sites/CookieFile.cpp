// "Cookies.dat": the cookie list as an XML document.
#include "sites/CookieList.h"

#include "platform/ByteText.h"
#include "platform/SafeFile.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

namespace {

// The shortest text that reads back as exactly the same number, with "." as
// the decimal point whatever the locale.
std::string FormatNumber(double Value) {
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
    // so 32 are enough and the result needs no check.
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return std::string(Buffer, Result.ptr);
}

std::optional<double> ReadNumber(std::string_view Text) {
    double Value = 0;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // The whole text must be a number: "12x" stops early and is refused, and an empty text is an
    // error too.
    if (Result.ec != std::errc() || Result.ptr != Text.data() + Text.size()) {
        return std::nullopt;
    }
    return Value;
}

// "True" and "False" as written, in any case; a number reads as true unless
// it is 0, as the class library reads a boolean.
bool ReadBoolean(std::string_view Text) {
    if (platform::AsciiSameText(Text, "true")) {
        return true;
    }
    const auto Number = ReadNumber(Text);
    // An empty or unreadable text is false, so a cookie without the "secure" attribute loads as
    // not secure.
    return Number && *Number != 0;
}

} // namespace

// Reads the cookies one by one into the list through Insert and clears nothing itself beforehand.
// The file is parsed completely first, so a malformed one throws before any cookie has been added.
void TCookieList::LoadFromFile(const std::string& FileName) {
    std::error_code Error;
    // A missing file is no error and leaves the list as it is. The form with an error code does
    // not throw; a path that cannot be examined also ends here.
    if (!std::filesystem::exists(FileName, Error)) {
        return;
    }
    pugi::xml_document Document;
    const pugi::xml_parse_result Parsed = Document.load_file(FileName.c_str());
    if (!Parsed) {
        throw ECookieListError("Error reading " + FileName + ": " + Parsed.description());
    }
    for (const pugi::xml_node Node : Document.document_element().children()) {
        // Comments and foreign elements are skipped. The name of the root element is not looked
        // at.
        if (Node.type() != pugi::node_element || !platform::AsciiSameText(Node.name(), "cookie")) {
            continue;
        }
        auto Cookie = std::make_unique<TCookie>();
        // A missing attribute reads as an empty text in pugixml, so these fields need no test of
        // their own.
        Cookie->Name = Node.attribute("name").value();
        Cookie->Value = Node.attribute("value").value();
        Cookie->Domain = Node.attribute("domain").value();
        Cookie->Path = Node.attribute("path").value();
        // A cookie whose expiry does not read lives for this session only.
        Cookie->Expires = ReadNumber(Node.attribute("expires").value()).value_or(-1.0);
        Cookie->Secure = ReadBoolean(Node.attribute("secure").value());
        Insert(std::move(Cookie));
    }
    if (FDropExpired) {
        const TDateTime Time = Now();
        // Backwards, so that deleting an entry moves only those already checked. An expiry of -1
        // is earlier than the present time, so session cookies are dropped here along with the
        // expired ones.
        for (int I = FItems.Count() - 1; I >= 0; --I) {
            if (FItems.Items(I)->Expires < Time) {
                FItems.Delete(I);
            }
        }
    }
}

// Writes every cookie in the list, expired and session ones included; dropping them is left to
// loading.
void TCookieList::SaveToFile(const std::string& FileName) const {
    pugi::xml_document Document;
    pugi::xml_node Root = Document.append_child("cookies");
    for (const auto& Cookie : FItems.List()) {
        pugi::xml_node Node = Root.append_child("cookie");
        Node.append_attribute("name").set_value(Cookie->Name.c_str());
        Node.append_attribute("value").set_value(Cookie->Value.c_str());
        Node.append_attribute("domain").set_value(Cookie->Domain.c_str());
        Node.append_attribute("path").set_value(Cookie->Path.c_str());
        // Expiry times must survive saving and loading unchanged, whatever the locale; ReadNumber
        // takes back exactly what FormatNumber writes.
        Node.append_attribute("expires").set_value(FormatNumber(Cookie->Expires).c_str());
        Node.append_attribute("secure").set_value(Cookie->Secure ? "True" : "False");
    }
    // The document is put together in memory so that the file is replaced in one step with the
    // complete text. Access is for the owner only because cookie values can stand for a login.
    std::ostringstream Text;
    Document.save(Text, "  ", pugi::format_default, pugi::encoding_utf8);
    if (!platform::ReplaceFileSafely(FileName, Text.str(), platform::FileAccess::OwnerOnly)) {
        throw ECookieListError("Cannot create file " + FileName);
    }
}
