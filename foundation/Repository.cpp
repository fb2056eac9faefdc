/*
 * Loads and saves a repository as text, leaving the work on the tree to the node class. Each
 * loader ends in ReadTags, which passes one opening tag at a time to the root, and the tag's own
 * path then picks the node. The settings must be loaded before the values, because a value tag for
 * an undeclared variable raises an error.
 */
#include "foundation/Repository.h"

#include "foundation/Sources.h"
#include "foundation/StreamUtil.h"
#include "foundation/TagTokenizer.h"
#include "platform/SafeFile.h"

#include <functional>

namespace {

// Hands every opening tag of Text to Read; syntax errors are not the
// repository's concern, an exception of Read ends the parse.
void ReadTags(std::string Text, const std::function<void(const TTag&)>& Read) {
    TParseHTML parser;
    parser.OnTagDone = [&](TCustomParseHTML*, TTag* Tag) { Read(*Tag); };
    parser.ParseString(std::move(Text));
}

} // namespace

TRepository::TRepository() : TRepositoryNode(nullptr, "Root") {}

void TRepository::LoadSettingsFromFile(const std::string& FileName) {
    ReadTags(ReadFileText(FileName), [this](const TTag& Tag) { ReadSettingsFromTag(Tag); });
}

void TRepository::LoadValues() {
    LoadValuesFromFile(FFileName);
}

void TRepository::LoadValuesFromFile(const std::string& Name) {
    LoadValuesFromString(ReadFileText(Name));
}

void TRepository::LoadValuesFromStream(std::istream& Stream) {
    LoadValuesFromString(StreamToString(Stream, -1));
}

void TRepository::LoadValuesFromString(std::string Text) {
    ReadTags(std::move(Text), [this](const TTag& Tag) { ReadFromTag(Tag); });
}

void TRepository::SaveValues() {
    SaveValuesToFile(FFileName);
}

void TRepository::SaveValuesToFile(const std::string& Name) {
    // The whole text is built in memory first, so an exception from WriteValues leaves the
    // existing file untouched.
    std::string text;
    WriteValues(text);
    if (!platform::ReplaceFileSafely(Name, text)) {
        throw ERepositoryError("Error writing file: " + Name);
    }
}
