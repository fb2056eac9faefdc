/*
 * Builds tags and their attributes, finds them by name and writes them back as text. Names are
 * lower-cased when stored, apart from quoted attribute names, so most lookups lower-case the name
 * they are given and then compare bytes. Lookups and removal walk from the end, so the latest of
 * several equal names wins. The lists own their items, and the pointers handed back are borrowed
 * from them.
 */
#include "foundation/TagModel.h"

#include "foundation/UrlEscape.h"
#include "platform/ByteText.h"

namespace {

// Attribute names keep a leading double quote and their case as read.
std::string AttrName(std::string_view Name) {
    if (!Name.empty() && Name.front() == '"') {
        return std::string(Name);
    }
    return platform::AsciiLowerCase(Name);
}

const char* const LineBreak = "\r\n";

} // namespace

// ---------------------------------------------------------------- TAttr

TAttr::TAttr(std::string Name, std::string_view Value, char QuoteChar, bool HasValue)
    : FName(std::move(Name)), FValue(FName), FHasValue(HasValue), FQuoteChar(QuoteChar) {
    // FValue was built from the member FName, as the parameter had been moved from by then; this
    // needs FName to stay declared before FValue.
    FValue.SetAsString(std::string(Value));
}

// ---------------------------------------------------------------- TTag

TTag::TTag(std::string_view Name) : FName(platform::AsciiLowerCase(Name)) {}

void TTag::SetName(std::string_view Name) {
    FName = platform::AsciiLowerCase(Name);
}

TAttr* TTag::AddAttr(std::string_view Name, std::string_view Value, char QuoteChar, bool HasValue) {
    auto attr = std::make_unique<TAttr>(AttrName(Name), Value, QuoteChar, HasValue);
    // Taken before the move, which leaves attr null.
    TAttr* added = attr.get();
    Add(std::move(attr));
    return added;
}

TAttr* TTag::InsertAttr(int Index, std::string_view Name, char QuoteChar, bool HasValue,
                        std::string_view Value) {
    auto attr = std::make_unique<TAttr>(platform::AsciiLowerCase(Name), Value, QuoteChar, HasValue);
    TAttr* inserted = attr.get();
    Insert(Index, std::move(attr));
    return inserted;
}

TAttr* TTag::FindAttrExact(std::string_view Name) const {
    for (int I = Count() - 1; I >= 0; --I) {
        if (Attrs(I)->Name() == Name) {
            return Attrs(I);
        }
    }
    return nullptr;
}

// A quoted name stored with capitals is missed here, since "Foo" in its quotes is sought as "foo";
// FindAttrExact finds it.
TAttr* TTag::FindAttr(std::string_view Name) const {
    return FindAttrExact(platform::AsciiLowerCase(Name));
}

void TTag::Assign(const TTag& Tag) {
    // Clear would otherwise destroy the very attributes about to be copied.
    if (&Tag == this) {
        return;
    }
    Clear();
    FName = Tag.FName;
    for (const auto& attr : Tag.List()) {
        Add(std::make_unique<TAttr>(attr->Name(), attr->Value().AsString(), attr->QuoteChar(),
                                    attr->HasValue()));
    }
}

std::string TTag::OpeningText(bool keep_bare_values) const {
    std::string text = "<" + FName;
    for (const auto& attr : List()) {
        text += ' ';
        text += attr->Name();
        if (!attr->HasValue()) {
            continue;
        }
        text += '=';
        const std::string value = attr->Value().AsString();
        // A bare value 1 of attribute x gives x=1 when bare values are kept, and x="1" otherwise.
        if (attr->QuoteChar() == '\0' && keep_bare_values) {
            text += value;
        } else {
            const char quote = attr->QuoteChar() == '\0' ? '"' : attr->QuoteChar();
            text += quote;
            text += value;
            text += quote;
        }
    }
    return text + ">";
}

std::string TTag::OpeningToString() const {
    return OpeningText(false);
}

std::string TTag::ClosingToString() const {
    return "</" + FName + ">" + LineBreak;
}

std::string TTag::ToString() const {
    std::string opening = OpeningToString();
    if (!FBody.empty()) {
        return opening + XMLEncode(FBody) + ClosingToString();
    }
    // Drops the ">" that OpeningText ends with, so "<br>" becomes "<br />".
    opening.pop_back();
    return opening + " />" + LineBreak;
}

std::string TTag::ToSourceText() const {
    return OpeningText(true);
}

// ---------------------------------------------------------------- TTagList

TTag* TTagList::Add(std::string_view Name) {
    auto tag = std::make_unique<TTag>(Name);
    TTag* added = tag.get();
    Add(std::move(tag));
    return added;
}

TTag* TTagList::Find(std::string_view Name) const {
    const std::string name = platform::AsciiLowerCase(Name);
    for (int I = Count() - 1; I >= 0; --I) {
        if (Items(I)->Name() == name) {
            return Items(I);
        }
    }
    return nullptr;
}

void TTagList::Remove(std::string_view Name) {
    const std::string name = platform::AsciiLowerCase(Name);
    for (int I = Count() - 1; I >= 0; --I) {
        if (Items(I)->Name() == name) {
            // Only one tag goes: with a, b, b in the list, removing b leaves a, b.
            Delete(I);
            return;
        }
    }
}
