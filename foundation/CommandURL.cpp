/*
 * Turns the text of a command address into a command's name and attributes. One pass splits off
 * the name, then a loop takes one name=value pair from the front of the remaining text until none
 * is left, decoding each piece only once it is cut out.
 */
#include "foundation/CmdMgr.h"

#include "foundation/TextScan.h"
#include "foundation/UrlEscape.h"
#include "platform/ByteText.h"

namespace {

constexpr std::string_view CommandPrefix = "app://";

} // namespace

void TCommand::ReadURL(std::string_view Text, bool Decode) {
    Clear();
    // Splitting comes first and decoding after, part by part: an encoded
    // separator inside a value is data.
    const auto decoded = [Decode](std::string_view S) {
        return Decode ? UnQuoteChars(S) : std::string(S);
    };
    if (AsciiStartsText(Text, CommandPrefix)) {
        Text.remove_prefix(CommandPrefix.size());
    }
    std::string_view rest;
    std::size_t end = Text.find('?');
    // Length of the separator to skip: 1 for "?", 3 for "%3F".
    std::size_t separator = 1;
    if (end == std::string_view::npos) {
        end = platform::AsciiFindText(Text, "%3F");
        separator = 3;
    }
    std::string name = decoded(Text.substr(0, end));
    if (end != std::string_view::npos) {
        rest = Text.substr(end + separator);
    }
    // A browser adds "/" to an address without a path.
    if (!name.empty() && name.back() == '/') {
        name.pop_back();
    }
    SetName(name);

    while (!rest.empty()) {
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) {
            throw ECommandError("Attribute must have a value");
        }
        const std::string_view paramName = rest.substr(0, equals);
        const std::string_view after = rest.substr(equals + 1);
        // The name is compared before decoding, so only a literal, lower-case "url" swallows the
        // rest of the address.
        if (paramName == "url") {
            // An address as a value keeps its own "?" and "&".
            InsertAttr(Count(), "url", '\0', true, decoded(after));
            return;
        }
        char quote = '\0';
        std::string_view value;
        // A value needs two characters to count as quoted; a lone quote is taken as plain text.
        if (after.size() >= 2 && (after[0] == '"' || after[0] == '\'')) {
            quote = after[0];
            const std::size_t close = after.find(quote, 1);
            if (close == std::string_view::npos) {
                throw ECommandError("Unterminated string");
            }
            // For a='x&y'&b=2 the closing quote is at index 4, so the value is x&y, and rest goes
            // from "&b=2" to "b=2".
            value = after.substr(1, close - 1);
            rest = after.substr(close + 1);
            if (!rest.empty()) {
                if (rest[0] != '&') {
                    throw ECommandError("Attributes must be separated by & character");
                }
                rest.remove_prefix(1);
            }
        } else {
            const std::size_t amp = after.find('&');
            value = after.substr(0, amp);
            rest = amp == std::string_view::npos ? std::string_view() : after.substr(amp + 1);
        }
        // Inserting at Count() appends, which keeps the address order and lets a repeated name
        // stand beside the earlier one.
        InsertAttr(Count(), decoded(paramName), quote, true, decoded(value));
    }
}
