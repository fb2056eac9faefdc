#pragma once

#include "parsing/FastHTMLData.h"
#include "parsing/FastHTMLScan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TFastHTMLParser;

// Produces a parser's document in one forward sweep: the text as read is
// copied in blocks, and only the records of changed tags are written anew.
// A value is written so that it cannot end its quotes, its tag, its script
// string or its style address early: every character that would is
// percent-encoded (the values passes write are addresses, for which that keeps
// their meaning).
class TFastHTMLWriter {
public:
    explicit TFastHTMLWriter(const TFastHTMLParser& Parser);

    // Appends the document to Out. On an error, what was produced so far stays
    // in Out.
    void Write(std::string& Out);
    // Writes the document through Out in pieces: whenever Out holds at least
    // Piece bytes after a tag, they are handed to Sink and Out is emptied;
    // the last piece is left in Out. A tag's own text is never split from
    // the values written into it, which look back at it.
    void Write(std::string& Out, const std::function<void(std::string_view)>& Sink, size_t Piece);

private:
    void CopyUpTo(int64_t X);
    void SkipTo(int64_t X);
    void WriteHTMLTag(const TTagData& Tag);
    void WriteHTMLParam(const TParamData& P);
    void EndPreviousValue(const TParamData& P);
    bool EqualsFollows(const TParamData& P) const;
    void WriteModified(const TParamData& P);
    void WriteEntries(const TTagData& List, const fasthtml::TCharSet& Context);
    void AppendEntry(std::string& Out, const TParamData& Entry,
                     const fasthtml::TCharSet& Context) const;
    std::string RebuiltValue(const TParamData& P, char& Quote) const;
    char OpeningQuote(const TParamData& P) const;
    const fasthtml::TCharSet& EntryChars(const TParamData& Entry) const;
    void AppendName(const TParamData& P);

    const TFastHTMLParser& FParser;
    std::string_view FText;
    std::string* FOut = nullptr;
    // Bytes of the text already accounted for.
    int64_t FDone = 0;
};

namespace fasthtml {

// Characters that cannot stand in a value written with Quote (NoQuote: bare).
const TCharSet& ValueBreakers(char Quote);
// Appends S with every character of Breakers written as "%XX".
void AppendPercentEncoded(std::string& Out, std::string_view S, const TCharSet& Breakers);

} // namespace fasthtml
