#pragma once

#include "foundation/Exception.h"
#include "foundation/HTMLDocument.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// A template whose blocks do not nest properly, or an "insertfile" without a
// file name.
class EMetaException : public Exception {
public:
    using Exception::Exception;
};

class TMetaHTML;

// Answers the question a command tag asks; Value starts empty.
using TMetaQueryEvent = std::function<void(TMetaHTML* Sender, TTag* Tag, std::string& Value)>;

// Runs a page template and writes the finished page. Command tags begin with
// "<?": "command", "insertquery", "insertvar", "ifquery", "else", "endif",
// "whilequery", "endwhile" and "insertfile". Everything else of the template
// is text and passes through untouched. The answers come from `OnQuery`; only
// the exact answer "F" counts as false.
//
// What the engine itself puts into the page is HTML-escaped where it comes
// from outside the template: page variables (they are the parameters of the
// page request) and the name in the text of an include that failed. Answers
// to "insertquery" are written as the handlers give them, since some of them
// are markup on purpose; a handler that answers with outside text escapes it.
class TMetaHTML : public THTMLDocument {
public:
    // Templates include each other by name; a chain deeper than this (a file
    // that includes itself) ends in the include error text.
    static constexpr int MaxIncludeDepth = 16;

    TMetaHTML();

    TMetaQueryEvent OnQuery;
    // The page variables: attribute name = variable name, lower-cased.
    TTag& PageVariables() { return FPageVariables; }

    // Runs the template and writes the page at the stream's position. An
    // error passes out; what was written before it stays in the stream.
    void SaveToStream(std::ostream& Stream);

protected:
    // Calls `OnQuery` when it is assigned and leaves Value empty otherwise.
    virtual void DoQuery(TTag* Tag, std::string& Value);

private:
    enum class TBlock { If = 0, Else = 1, While = 2 };
    enum class TSkipMode { Then = 0, Else = 1, Loop = 2 };

    void Execute(std::ostream& Out);
    // Passes over elements from Index and returns the index at which
    // running goes on (the element count at the end of the template).
    int Skip(int Index, TSkipMode Mode, std::vector<TBlock>& Nesting);
    void ExpandVariables(THTMLElement& Element);
    std::string ExpandValue(const std::string& Value) const;
    const TAttr& Variable(const std::string& Name) const;
    std::string Ask(TTag* Tag);
    std::string IncludeFile(TTag& Tag);
    std::string RunIncluded(const std::string& FileName);

    TTag FPageVariables;
    int FIncludeDepth = 0;
};
