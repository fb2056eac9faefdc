/*
 * Prints what the parser recorded, without changing it. DumpToString runs Dump into a string
 * stream; Dump writes the text and hands the records of Tags in order to DumpTag, which calls
 * itself for a list under a parameter. Excerpts are cut from the text by ExtractString, so a wrong
 * offset shows as a wrong excerpt.
 */
#include "parsing/FastHTMLParser.h"

#include <ostream>
#include <sstream>
#include <string>

// The diagnostic listing: the text, then every tag with its parameters and
// the lists hanging under them. Lines end in CRLF; positions are 0-based.
namespace {

constexpr const char* CRLF = "\r\n";

void DumpTag(std::ostream& S, const TFastHTMLParser& Parser, const TTagData& Tag) {
    S << "TAG: " << StateName(Tag.State) << " Type=" << TagKindName(Tag.Kind) << CRLF;
    S << "Offset: " << Tag.Offset << " Length: " << Tag.Length << " =\""
      << Parser.ExtractString(Tag.Offset, Tag.Length) << "\"" << CRLF;
    S << "NameOffset: " << Tag.NameOffset << " NameLength: " << Tag.NameLength << " =\""
      << Parser.ExtractString(Tag.NameOffset, Tag.NameLength) << "\"" << CRLF;
    S << "ParamCount: " << Tag.ParamCount() << CRLF << CRLF;
    for (int I = 0; I < Tag.ParamCount(); ++I) {
        const TParamData& P = *Tag.Param(I);
        S << I << ": PARAM: State: " << StateName(P.State) << CRLF;
        // For <a href="x"> this prints Offset 3, Length 8: the span runs from the name through the
        // closing quote.
        S << "Offset: " << P.Offset << " Length: " << P.Length << " =\""
          << Parser.ExtractString(P.Offset, P.Length) << "\"" << CRLF;
        S << "NameLength: " << P.NameLength << " =\""
          << Parser.ExtractString(P.Offset, P.NameLength) << "\"" << CRLF;
        // A parameter without a value has ValueOffset -1 and length 0; ExtractString returns an
        // empty string for these.
        S << "ValueOffset: " << P.ValueOffset << " ValueLength: " << P.ValueLength << " =\""
          << Parser.ExtractString(P.ValueOffset, P.ValueLength) << "\"" << CRLF;
        // A value whose opening quote is never closed also has NoQuote here.
        if (P.QuoteChar != NoQuote)
            S << "QuoteChar=" << P.QuoteChar;
        else
            S << "No QuoteChar";
        S << " NewName: \"" << P.NewName << "\" NewValue=\"" << P.NewValue << "\"" << CRLF << CRLF;
        if (P.SubParams != nullptr) {
            S << "SUBPARAMS" << CRLF;
            DumpTag(S, Parser, *P.SubParams);
            S << "END SUBPARAMS" << CRLF;
        }
    }
}

} // namespace

void TFastHTMLParser::Dump(std::ostream& Stream) const {
    Stream << "BEGINNING DUMP" << CRLF << FText << CRLF << CRLF;
    // Lists of script and style sections stand in Tags themselves, so they print here, not as
    // SUBPARAMS. Tags dropped because KeepBareTags is false do not appear.
    for (const TTagData* Tag : Tags)
        DumpTag(Stream, *this, *Tag);
    Stream << "ENDING DUMP" << CRLF;
}

std::string TFastHTMLParser::DumpToString() const {
    std::ostringstream S;
    Dump(S);
    return S.str();
}
