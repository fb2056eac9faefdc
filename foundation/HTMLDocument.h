#pragma once

#include "foundation/Classes2.h"
#include "foundation/TagModel.h"
#include "foundation/TagTokenizer.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// What one element of a loaded template is.
enum class THTMLElementKind : std::uint8_t {
    Tag = 0,
    ClosingTag = 1,
    Text = 2,
    Comment = 3,
};

// One element of a loaded template, in document order.
class THTMLElement {
public:
    explicit THTMLElement(THTMLElementKind Kind) : Kind(Kind) {}

    THTMLElementKind Kind;
    // Kind Tag: the tag with its attributes.
    std::unique_ptr<TTag> Tag;
    // Kind ClosingTag: the closing tag's text.
    std::string ClosingName;
    // Kind Text: the text run.
    std::string Text;
    // Kind Comment: the comment text.
    std::string Comment;
    // The tag's attribute values have had their page variables put in. They
    // are stored back expanded, so a tag run again (inside a loop) keeps the
    // values of its first run.
    bool Expanded = false;
};

// A template loaded into a list of elements: the tokenizer's results are
// collected instead of being fired as events.
class THTMLDocument : public TCustomParseHTML {
public:
    THTMLDocument() = default;

    TObjectList<THTMLElement>& Elements() { return FElements; }
    const TObjectList<THTMLElement>& Elements() const { return FElements; }

    // The folder of the template files, ending in "/". It replaces every
    // "###TEMPLATEDIR###" of a template when it is loaded.
    const std::string& TemplateDir() const { return FTemplateDir; }
    void SetTemplateDir(std::string Value) { FTemplateDir = std::move(Value); }

    // Clears the elements, reads the whole stream from its start, puts the
    // template folder in and parses the text into elements.
    void LoadFromStream(std::istream& Stream);
    // Raises ESourceError "File not found: " + name when the file cannot be
    // read.
    void LoadFromFile(const std::string& FileName);
    // The resources of the program are files shipped in the program's
    // folder; a name that would leave that folder is refused like a missing
    // file.
    void LoadFromResource(const std::string& Name);

protected:
    void DoTagDone(TTag* Tag) override;
    void DoCloseTagRead(const std::string& S) override;
    void DoTextDone(const std::string& S) override;
    void DoCommentDone(const std::string& S) override;

private:
    void LoadFromText(std::string Text);
    THTMLElement& AddElement(THTMLElementKind Kind);

    TObjectList<THTMLElement> FElements;
    std::string FTemplateDir;
};
