/*
 * Turns template text into a flat list of elements. Each public loader obtains the text in its own
 * way and ends in LoadFromText, which prepares it and runs the inherited ParseString; the Do...
 * overrides then append one element per parsed piece, with AddElement creating it and the override
 * filling in the field for its kind.
 */
#include "foundation/HTMLDocument.h"

#include "foundation/PathContainment.h"
#include "foundation/Sources.h"
#include "foundation/StreamUtil.h"
#include "foundation/StringUtil.h"
#include "platform/ProgramFolder.h"

namespace {

const char TemplateDirMark[] = "###TEMPLATEDIR###";

} // namespace

void THTMLDocument::LoadFromStream(std::istream& Stream) {
    LoadFromText(StreamToString(Stream, -1));
}

void THTMLDocument::LoadFromFile(const std::string& FileName) {
    LoadFromText(ReadFileText(FileName));
}

void THTMLDocument::LoadFromResource(const std::string& Name) {
    const std::string path = ContainedLocalPath(platform::ProgramFolder(), Name);
    if (path.empty()) {
        throw ESourceError("File not found: " + Name);
    }
    LoadFromFile(path);
}

void THTMLDocument::LoadFromText(std::string Text) {
    // Elements of an earlier load go away here, so no reference to them may be kept across a load.
    // A folder set with SetTemplateDir afterwards has no effect until the next load.
    FElements.Clear();
    ParseString(ReplaceString(Text, TemplateDirMark, FTemplateDir));
}

THTMLElement& THTMLDocument::AddElement(THTMLElementKind Kind) {
    const int index = FElements.Add(std::make_unique<THTMLElement>(Kind));
    return *FElements.Items(index);
}

void THTMLDocument::DoTagDone(TTag* Tag) {
    THTMLElement& element = AddElement(THTMLElementKind::Tag);
    // With FreeTags off the tag is new and ours to keep; otherwise the open
    // tags own it and the element keeps a copy.
    element.Tag = ExtractCurrentTag();
    if (!element.Tag) {
        element.Tag = std::make_unique<TTag>();
        element.Tag->Assign(*Tag);
    }
}

void THTMLDocument::DoCloseTagRead(const std::string& S) {
    AddElement(THTMLElementKind::ClosingTag).ClosingName = S;
}

void THTMLDocument::DoTextDone(const std::string& S) {
    AddElement(THTMLElementKind::Text).Text = S;
}

void THTMLDocument::DoCommentDone(const std::string& S) {
    AddElement(THTMLElementKind::Comment).Comment = S;
}
