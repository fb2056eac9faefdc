#pragma once

#include "foundation/Exception.h"
#include "foundation/ScriptLexer.h"
#include "parsing/DocumentKind.h"
#include "parsing/FastHTMLData.h"
#include "parsing/NameCache.h"
#include "parsing/RecordPool.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class TParseIterator;
class TFastHTMLPlugIn;

// Where the strings of a script end: a script section of a page ends at its
// closing tag, a script file at the end of the text, and the value of an
// event attribute at the quote that encloses it (the other quote starts
// strings; an unquoted value is read as one in single quotes).
enum class TScriptEnd : uint8_t { Section = 0, File = 1, SingleQuoted = 2, DoubleQuoted = 3 };

// Where the addresses of a style sheet end: a style section at its closing
// tag, a style sheet at the end of the text, a style attribute value at the
// quote that encloses it, or, unquoted, at a blank, ">" or "<".
enum class TStyleEnd : uint8_t {
    Section = 0,
    Sheet = 1,
    SingleQuoted = 2,
    DoubleQuoted = 3,
    Unquoted = 4
};

// Raised for a wrong document kind or script/style terminator and by the
// writer for records it cannot write. A file that cannot be opened raises
// EInOutError (foundation/FileUtil.h).
class EFastHTMLParser : public Exception {
public:
    using Exception::Exception;
};

// The page parser. It reads one page, script file or style sheet into memory
// and records where each tag, parameter, script string and style-sheet address
// stands, without building a tree and without changing the text; passes then
// change single records and the writer copies everything else byte for byte.
// Malformed markup never raises: whatever is unterminated ends at the end of
// the text. One parser is reused for many documents; each read starts by
// clearing the previous one. A parser is used by one thread at a time.
class TFastHTMLParser {
public:
    static constexpr TDocumentKind KindPage = TDocumentKind::Page;
    static constexpr TDocumentKind KindScript = TDocumentKind::Script;
    static constexpr TDocumentKind KindStyleSheet = TDocumentKind::StyleSheet;

    // Bounds on what a hostile page can make the reader keep. A tag records
    // at most MaxTagParams attributes; those beyond stay in the text as they
    // are, unread. An event or style attribute longer than MaxListedValue is
    // not searched for addresses. (Real pages stay far below both.)
    static constexpr int MaxTagParams = 1024;
    static constexpr int64_t MaxListedValue = 64 * 1024;
    // The records of one document (with their places in the lists) may cost
    // RecordBytesPerTextByte times its text plus MinRecordBytes. A record
    // costs about a hundred bytes, and a page of tiny tags has one every few
    // bytes: bounded so, the text, its records and the copy the writer makes
    // stay within eight times the page plus MinRecordBytes. Real pages cost
    // less than the budget; what a page holds beyond it is not read and is
    // written back as it stands.
    static constexpr int64_t RecordBytesPerTextByte = 5;
    static constexpr int64_t MinRecordBytes = int64_t{16} << 20;
    // What one record costs against the budget: the record, the allocator's
    // share and its place in a list that grows by doubling.
    static constexpr int64_t TagRecordCost = sizeof(TTagData) + 16 + 2 * sizeof(void*);
    static constexpr int64_t ParamRecordCost = sizeof(TParamData) + 16 + 2 * sizeof(void*);
    // A script string is a record and, while its script is read, a place in
    // the lexer's list.
    static constexpr int64_t ScriptStringCost = ParamRecordCost + 2 * sizeof(TScriptString);

    TFastHTMLParser();
    virtual ~TFastHTMLParser();
    TFastHTMLParser(const TFastHTMLParser&) = delete;
    TFastHTMLParser& operator=(const TFastHTMLParser&) = delete;

    // Releases all tags and empties the text.
    void Clear();
    // Releases the document when it holds more records than the parser keeps
    // or a long text, and hands the memory back to the system: otherwise a
    // parser that read a huge page holds it until its next read, and the
    // process keeps its size after that.
    void ReleaseLargeDocument();
    void ReadHTMLFile(const std::string& FileName, TDocumentKind Kind);
    void ReadHTMLStream(std::istream& Stream, TDocumentKind Kind);
    void ReadHTMLString(std::string S, TDocumentKind Kind);

    // The document with every changed record written anew (FastHTMLWriter.cpp).
    void WriteHTMLStream(std::ostream& Stream) const;
    void WriteHTMLString(std::string& S) const;
    // The same handed to Sink in pieces of about Piece bytes or more, so that
    // a huge document is not held twice.
    void WriteHTMLPieces(const std::function<void(std::string_view)>& Sink, size_t Piece) const;

    // A reset parameter record for Tag, from the parser's own pool.
    TParamData* NewParamData(TTagData* Tag) { return FRecords.NewParamData(Tag); }
    // Where the new names and values of this document's records stand.
    TTextArena& NewTexts() { return FRecords.Texts(); }

    // A new iterator over this parser; the parser owns it, its user may delete
    // it earlier.
    TParseIterator* NewIterator();
    // Plug-ins register themselves when created; the parser frees those still
    // registered when it is destroyed.
    void RegisterPlugIn(TFastHTMLPlugIn* P);
    void UnregisterPlugIn(TFastHTMLPlugIn* P);
    void UnregisterIterator(TParseIterator* I);

    // Count bytes of the text from Start, cut at its end.
    std::string ExtractString(int64_t Start, int64_t Count) const;
    // The up to Count bytes just before Position.
    std::string ExtractCharsBefore(int64_t Position, int64_t Count) const;

    // Diagnostic listing of the text and every record (FastHTMLDump.cpp).
    void Dump(std::ostream& Stream) const;
    std::string DumpToString() const;

    const std::string& Text() const { return FText; }
    int64_t TextLength() const { return static_cast<int64_t>(FText.size()); }
    bool Destroying() const { return FDestroying; }
    const std::vector<TParseIterator*>& Iterators() const { return FIterators; }
    const std::vector<TFastHTMLPlugIn*>& PlugIns() const { return FPlugIns; }

    // The address of the document; kept across reads and never used by the
    // parser itself (plug-ins resolve against it).
    std::string PageURL;
    TTagDataList Tags;
    // False: a tag without attributes ("<p>", "</p>", "<li >") gets no
    // record, but for the opening tag of a script or style section. Such a
    // tag holds nothing to rewrite and no pass of a rewrite looks for it,
    // while closing tags alone are half of the tags of a page: a reader that
    // only rewrites drops them. Each still counts against the record budget
    // as if it were kept, so that the budget ends where it always did. A
    // reader that looks at the structure (forms) keeps them.
    bool KeepBareTags = true;

protected:
    // Single reading steps over the text loaded last. Each returns the
    // 0-based position where reading goes on.
    int64_t ReadHTMLTag(int64_t P);
    int64_t ReadHTMLParam(int64_t P, TTagData* Tag);
    // List is created in the tag list on the first string or address found.
    int64_t ReadGenericScript(int64_t Start, TTagData*& List, TScriptEnd Terminator);
    int64_t ReadGenericCSS(int64_t Start, TTagData*& List, TStyleEnd Terminator);

    // Clears the parser and takes S as its text without reading it.
    void LoadText(std::string S);

private:
    void ReadLoadedText(TDocumentKind Kind);
    void ReadHTML();
    void ReadScriptFile();
    void ReadStyleSheet();
    void ReadAttributeLists();
    static bool IsEventName(const char* Name, int64_t Length);
    void UpdateNameTables();

    int64_t ReadTag(int64_t P);
    const char* ScanParam(const char* P, TTagData* Tag);
    // Past the last attribute a tag records (MaxTagParams).
    static const char* SkipUnreadParams(const char* P, const char* End);
    int64_t ScanScript(int64_t Start, int64_t End, TTagData*& List, TScriptEnd Terminator,
                       bool Detached);
    int64_t ScanCSS(int64_t Start, int64_t End, TTagData*& List, TStyleEnd Terminator,
                    bool Detached);
    int64_t ScanCSSImport(int64_t P, int64_t End, TTagData*& List, bool Detached);
    bool IsClosingTagNamed(int64_t P, std::string_view Name) const;
    int64_t FindScriptEnd(int64_t P, int64_t End) const;
    int64_t FindClosingTag(int64_t P, int64_t End, std::string_view Name) const;
    std::string_view TextUpTo(int64_t End) const;
    TTagData* NewList(TTagKind Kind, bool Detached);
    void AddEntry(TTagData*& List, TTagKind Kind, bool Detached, int64_t ValueOffset,
                  int64_t ValueLength);
    int InternName(const char* Name, int64_t Length);
    int InternMissing(const char* Name, int64_t Length);
    template <typename TRecord>
    static bool IsNamed(const TRecord& Record, int& Ident, std::string_view Name);

    // Whether the records read so far leave room for one more of that cost.
    bool Affords(int64_t Cost) const { return FRecordBytes + Cost <= FRecordBudget; }
    void SetRecordBudget();

    std::string FText;
    // What WriteHTMLPieces writes through, kept for its capacity.
    mutable std::string FOutput;
    // What the records of the document read so far cost, and what they may.
    int64_t FRecordBytes = 0;
    int64_t FRecordBudget = 0;
    // The count of Tags when the last bare tag was dropped: while it stands,
    // the last tag read is that tag, not Tags.Last().
    int FDroppedAt = -1;
    bool FDestroying = false;
    std::vector<TParseIterator*> FIterators;
    std::vector<TFastHTMLPlugIn*> FPlugIns;
    TNameCache FNameCache;
    // The identifiers of "script" and "style", once a record of that name
    // was read (-1 before).
    int FScriptIdent = -1;
    int FStyleIdent = -1;
    // Event and style attributes of the tags just read, waiting for the
    // strings or addresses of their values.
    std::vector<TParamData*> FListParams;
    // The strings of the script being read, kept for their capacity.
    std::vector<TScriptString> FScriptStrings;
    TRecordPool FRecords;
};
