/*
 * Writes and reads the single elements of the two files. A TRepLineWriter appends straight to the
 * caller's text: its constructor starts the tag, each attribute call adds a name and a value, and
 * CloseAtOnce or Open must come last to finish the line. What Text, Path or Word wrote has to be
 * read by ReadRepText, ReadRepPath or ReadRepWord, as each reader undoes only its own form.
 */
#include "foundation/RepositoryFormat.h"

#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

namespace {

const std::string LineEnd = "\r\n";
const std::string EscapedPathStart = "\\\\";

bool StartsWith(std::string_view S, std::string_view Prefix) {
    return S.substr(0, Prefix.size()) == Prefix;
}

// A bare value runs up to a blank, a control character or ">", and one that
// begins with a quote would be read as a quoted value.
bool SurvivesBare(std::string_view Value) {
    if (!Value.empty() && (Value.front() == '"' || Value.front() == '\'')) {
        return false;
    }
    for (const char c : Value) {
        if (platform::IsBlankOrControl(c) || c == '>') {
            return false;
        }
    }
    return true;
}

} // namespace

TRepLineWriter::TRepLineWriter(std::string& Out, std::string_view TagName)
    : FOut(Out), FTagName(TagName) {
    FOut += '<';
    FOut += FTagName;
    FOut += ' ';
}

void TRepLineWriter::Attribute(std::string_view Name) {
    // The constructor has already left a blank after the tag name, so the first attribute adds
    // none.
    if (!FFirst) {
        FOut += ' ';
    }
    FFirst = false;
    FOut += Name;
    FOut += '=';
}

void TRepLineWriter::Bare(std::string_view Name, std::string_view Value) {
    Attribute(Name);
    FOut += Value;
}

void TRepLineWriter::Bare(std::string_view Name, int Value) {
    Bare(Name, std::to_string(Value));
}

void TRepLineWriter::Text(std::string_view Name, std::string_view Value) {
    Attribute(Name);
    FOut += '"';
    FOut += EscapeString(Value);
    FOut += '"';
}

void TRepLineWriter::Path(std::string_view Name, std::string_view Value, bool Quoted) {
    const bool plain = !StartsWith(Value, EscapedPathStart) &&
                       (Quoted ? Value.find('"') == std::string_view::npos : SurvivesBare(Value));
    if (!plain) {
        Text(Name, Value);
        return;
    }
    Attribute(Name);
    if (Quoted) {
        FOut += '"';
        FOut += Value;
        FOut += '"';
    } else {
        FOut += Value;
    }
}

void TRepLineWriter::Word(std::string_view Name, std::string_view Value) {
    if (SurvivesBare(Value)) {
        Bare(Name, Value);
    } else {
        Text(Name, Value);
    }
}

void TRepLineWriter::CloseAtOnce() {
    FOut += "></";
    FOut += FTagName;
    FOut += '>';
    FOut += LineEnd;
}

void TRepLineWriter::Open() {
    FOut += '>';
    FOut += LineEnd;
}

void WriteNodeEnd(std::string& Out) {
    Out += "</node>";
    Out += LineEnd;
}

std::string ReadRepText(const TAttr& Attr) {
    return DeEscapeString(Attr.Value().AsString());
}

std::string ReadRepPath(const TAttr& Attr) {
    std::string value = Attr.Value().AsString();
    // Path escapes only inside quotes, so a bare value is returned as it stands.
    if (Attr.QuoteChar() != '\0' && StartsWith(value, EscapedPathStart)) {
        return DeEscapeString(value);
    }
    return value;
}

std::string ReadRepWord(const TAttr& Attr) {
    // The quoted form of Word is always escaped, so the quote alone decides.
    return Attr.QuoteChar() != '\0' ? ReadRepText(Attr) : Attr.Value().AsString();
}
