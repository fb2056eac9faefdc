#include "sites/StoredValue.h"

#include "foundation/StringUtil.h"
#include "foundation/TagModel.h"

#include <algorithm>

namespace {

bool StandsIn(std::string_view Value, char Quote) {
    if (Value.find(Quote) != std::string_view::npos)
        return false;
    // Double-quoted text is de-escaped when read.
    return Quote != '"' || Value.find_first_of("\\\r\n") == std::string_view::npos;
}

bool StandsBare(std::string_view Value) {
    return !Value.empty() && std::none_of(Value.begin(), Value.end(), [](char C) {
        return static_cast<unsigned char>(C) <= ' ' || C == '"' || C == '\'' || C == '>';
    });
}

} // namespace

void AppendQuotedValue(std::string& Text, std::string_view Name, std::string_view Value,
                       char Quote) {
    Text += ' ';
    Text += Name;
    Text += '=';
    if (StandsIn(Value, Quote)) {
        Text += Quote;
        Text += Value;
        Text += Quote;
    } else {
        Text += '"';
        Text += EscapeString(Value);
        Text += '"';
    }
}

void AppendBareValue(std::string& Text, std::string_view Name, std::string_view Value) {
    if (!StandsBare(Value)) {
        AppendQuotedValue(Text, Name, Value);
        return;
    }
    Text += ' ';
    Text += Name;
    Text += '=';
    Text += Value;
}

std::string StoredValue(const TAttr& Attr) {
    std::string Value = Attr.Value().AsString();
    return Attr.QuoteChar() == '"' ? DeEscapeString(Value) : Value;
}
