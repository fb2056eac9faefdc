#pragma once

#include "foundation/Classes2.h"
#include "foundation/Variables.h"

#include <string>
#include <string_view>

// One attribute of a tag. The value is kept as the text it was read as (a
// string variable), so readers convert it through the variable's getters.
class TAttr {
public:
    TAttr(std::string Name, std::string_view Value, char QuoteChar, bool HasValue);

    // Lower-cased, except a name that begins with a double quote.
    const std::string& Name() const { return FName; }
    TVariable& Value() { return FValue; }
    const TVariable& Value() const { return FValue; }
    // The attribute had "=" and a value.
    bool HasValue() const { return FHasValue; }
    // The quote that enclosed the value; 0 for a bare value or none.
    char QuoteChar() const { return FQuoteChar; }

private:
    std::string FName;
    TVariable FValue;
    bool FHasValue;
    char FQuoteChar;
};

// A tag: its lower-cased name and its attributes in reading order.
class TTag : public TObjectList<TAttr> {
public:
    explicit TTag(std::string_view Name = {});

    const std::string& Name() const { return FName; }
    // Stored lower-cased.
    void SetName(std::string_view Name);
    // Text content, used only when the tag is turned back into text.
    const std::string& Body() const { return FBody; }
    void SetBody(std::string Body) { FBody = std::move(Body); }

    TAttr* Attrs(int Index) const { return Items(Index); }

    // Appends an attribute; its name is lower-cased unless it begins with a
    // double quote.
    TAttr* AddAttr(std::string_view Name, std::string_view Value, char QuoteChar = '\0',
                   bool HasValue = true);
    // Inserts an attribute before Index; its name is always lower-cased.
    TAttr* InsertAttr(int Index, std::string_view Name, char QuoteChar, bool HasValue,
                      std::string_view Value);
    // The last attribute named Name lower-cased; null when none.
    TAttr* FindAttr(std::string_view Name) const;
    // The last attribute named exactly Name; null when none.
    TAttr* FindAttrExact(std::string_view Name) const;
    // Becomes a copy of Tag (name and attributes; the body stays).
    void Assign(const TTag& Tag);

    // "<name a="v" b>": values in their recorded quote, or double quotes.
    std::string OpeningToString() const;
    // "</name>" and CR LF.
    std::string ClosingToString() const;
    // With a body: the opening tag, the body XML-encoded and the closing tag;
    // without: the opening tag closed by " />". Both end in CR LF.
    std::string ToString() const;
    // The tag as it was read: bare values stay bare; no line break.
    std::string ToSourceText() const;

private:
    std::string OpeningText(bool keep_bare_values) const;

    std::string FName;
    std::string FBody;
};

// An owning list of tags.
class TTagList : public TObjectList<TTag> {
public:
    using TObjectList<TTag>::Add;
    using TObjectList<TTag>::Remove;
    // A new tag named Name lower-cased, appended.
    TTag* Add(std::string_view Name);
    // The last tag named Name lower-cased; null when none.
    TTag* Find(std::string_view Name) const;
    // Frees and removes the last tag of that name; nothing when none.
    void Remove(std::string_view Name);
};
