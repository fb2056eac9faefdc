/*
 * Turns a parsed template into a finished page by walking its element list, jumping back for loops
 * and forward over blocks that are not to run. Execute writes text straight out, expands the
 * variables in a tag's attributes the first time that tag runs, and then acts on its command.
 * Conditions and inserted answers come from the query handler through Ask. Execute and Skip share
 * one stack of open blocks, so nesting is checked in skipped parts too. An include runs as a
 * separate document with its own stack, and its output is pasted in as one string.
 */
#include "foundation/MetaHTML.h"

#include "foundation/PathContainment.h"
#include "foundation/UrlEscape.h"
#include "platform/ByteText.h"

#include <sstream>

// The names "ifvar", "whilevar", "whilenotquery", "whilenotvar" and
// "setfromquery" are reserved: running them does nothing, but a skipped part
// counts them as the blocks they would open.

namespace {

// The comparison is exact: an empty answer, "f" or "False" still counts as true and runs the
// block.
const std::string NotTrue = "F";

// Has to throw: callers read or pop the back of the nesting stack right after their check, which
// is undefined on an empty stack.
[[noreturn]] void NestingError(const char* Message) {
    throw EMetaException(Message);
}

} // namespace

TMetaHTML::TMetaHTML() {
    SetFreeTags(false);
    CommandPrefix = '?';
}

void TMetaHTML::SaveToStream(std::ostream& Stream) {
    Execute(Stream);
}

void TMetaHTML::DoQuery(TTag* Tag, std::string& Value) {
    if (OnQuery) {
        OnQuery(this, Tag, Value);
    }
}

std::string TMetaHTML::Ask(TTag* Tag) {
    std::string value;
    DoQuery(Tag, value);
    return value;
}

// ---------------------------------------------------------------- variables

const TAttr& TMetaHTML::Variable(const std::string& Name) const {
    const TAttr* variable = FPageVariables.FindAttr(platform::AsciiLowerCase(Name));
    if (variable == nullptr) {
        throw Exception("Unknown variable: " + Name);
    }
    return *variable;
}

// Copies the value and replaces each "%name%" in one pass: with x set to 1, "a%x%b" gives "a1b",
// "%%" gives "%" and "50% off" gives "50". Inserted text is not searched again, so a "%" inside a
// variable's value stays as it is.
std::string TMetaHTML::ExpandValue(const std::string& Value) const {
    std::string result;
    std::size_t pos = 0;
    while (pos < Value.size()) {
        const std::size_t open = Value.find('%', pos);
        if (open == std::string::npos) {
            result.append(Value, pos);
            break;
        }
        result.append(Value, pos, open - pos);
        const std::size_t close = Value.find('%', open + 1);
        if (close == std::string::npos) {
            break; // an unclosed "%" ends the value
        }
        const std::string name = Value.substr(open + 1, close - open - 1);
        result += name.empty() ? std::string("%") : Variable(name).Value().AsString();
        pos = close + 1;
    }
    return result;
}

void TMetaHTML::ExpandVariables(THTMLElement& Element) {
    // Attributes are rewritten in place and a loop runs the same tag again, so a second pass must
    // not happen: "100%%" becomes "100%", which another pass would cut to "100". A tag in a loop
    // therefore keeps the values found on its first run.
    if (Element.Expanded) {
        return;
    }
    for (const auto& attr : Element.Tag->List()) {
        attr->Value().SetAsString(ExpandValue(attr->Value().AsString()));
    }
    Element.Expanded = true;
}

// ---------------------------------------------------------------- running

void TMetaHTML::Execute(std::ostream& Out) {
    std::vector<TBlock> nesting;
    std::vector<int> loopStarts;
    int index = 0;
    while (index < Elements().Count()) {
        THTMLElement& element = *Elements().Items(index);
        switch (element.Kind) {
        case THTMLElementKind::Text:
            Out << element.Text;
            ++index;
            continue;
        case THTMLElementKind::ClosingTag:
            Out << "</" << element.ClosingName << ">";
            ++index;
            continue;
        case THTMLElementKind::Comment:
            ++index;
            continue;
        case THTMLElementKind::Tag:
            break;
        }

        // Done only for tags that are reached, so an unknown variable in a skipped part raises no
        // error.
        ExpandVariables(element);
        TTag* tag = element.Tag.get();
        const std::string& name = tag->Name();
        if (!name.empty() && name[0] != '?') {
            Out << tag->ToSourceText();
            ++index;
            continue;
        }
        const std::string command = name.empty() ? name : name.substr(1);
        // Moved on before the command runs: Skip starts behind the tag, and "whilequery" takes
        // index - 1 as its own position.
        ++index;
        if (command == "command") {
            Ask(tag);
        } else if (command == "insertquery") {
            Out << Ask(tag);
        } else if (command == "insertvar") {
            const TAttr* variableName = tag->FindAttr("name");
            if (variableName == nullptr) {
                throw Exception("insertvar command must have a \"name\" parameter.");
            }
            Out << XMLEncode(Variable(variableName->Value().AsString()).Value().AsString());
        } else if (command == "ifquery") {
            nesting.push_back(TBlock::If);
            // On a false answer, running goes on after the matching "?else" or, without one, after
            // the "?endif", whose block Skip has then already popped.
            if (Ask(tag) == NotTrue) {
                index = Skip(index, TSkipMode::Then, nesting);
            }
        } else if (command == "else") {
            if (nesting.empty() || nesting.back() != TBlock::If) {
                NestingError("Else without If");
            }
            // The then-part has just run, so the else-part is passed over.
            nesting.back() = TBlock::Else;
            index = Skip(index, TSkipMode::Else, nesting);
        } else if (command == "endif") {
            if (nesting.empty() || nesting.back() == TBlock::While) {
                NestingError("EndIf without If or Else");
            }
            nesting.pop_back();
        } else if (command == "whilequery") {
            nesting.push_back(TBlock::While);
            loopStarts.push_back(index - 1);
            if (Ask(tag) == NotTrue) {
                // Skip pops the While entry at "?endwhile" but does not know the start indexes, so
                // this one must go here.
                loopStarts.pop_back();
                index = Skip(index, TSkipMode::Loop, nesting);
            }
        } else if (command == "endwhile") {
            if (nesting.empty() || nesting.back() != TBlock::While) {
                NestingError("EndWhile without While");
            }
            nesting.pop_back();
            // Back to the loop's own tag, which asks its question again.
            index = loopStarts.back();
            loopStarts.pop_back();
        } else if (command == "insertfile") {
            Out << IncludeFile(*tag);
        }
    }
    // Also catches a Skip that ran to the end of the template without finding the end of its
    // block.
    if (!nesting.empty()) {
        NestingError(nesting.back() == TBlock::While ? "Unterminated While" : "Unterminated If");
    }
}

int TMetaHTML::Skip(int Index, TSkipMode Mode, std::vector<TBlock>& Nesting) {
    // A block opened inside the skipped part is passed over as a whole (as
    // an else-part: it ends on its own "?endif"); each frame is one skip
    // with the nesting depth at which it began.
    struct TFrame {
        TSkipMode Mode;
        std::size_t Start;
    };
    // Start counts the block that caused the skip, which the caller has already pushed. A false
    // "ifquery" at top level has Start 1. An inner "?ifquery" makes the depth 2 and adds the frame
    // (Else, 2); its "?else" ends nothing, and its "?endif" brings the depth to 1, where 1 + 1 ==
    // 2 drops that frame. The outer "?else" then finds depth 1 and ends the skip.
    std::vector<TFrame> frames{{Mode, Nesting.size()}};
    while (Index < Elements().Count()) {
        const THTMLElement& element = *Elements().Items(Index);
        ++Index;
        if (element.Kind != THTMLElementKind::Tag) {
            continue;
        }
        const std::string& name = element.Tag->Name();
        const TFrame frame = frames.back();
        bool done = false;
        if (name == "?ifquery" || name == "?ifvar") {
            Nesting.push_back(TBlock::If);
            frames.push_back({TSkipMode::Else, Nesting.size()});
        } else if (name == "?else") {
            if (Nesting.empty() || Nesting.back() != TBlock::If) {
                NestingError("Else without If");
            }
            Nesting.back() = TBlock::Else;
            done = frame.Mode == TSkipMode::Then && Nesting.size() == frame.Start;
        } else if (name == "?endif") {
            if (Nesting.empty() || Nesting.back() == TBlock::While) {
                NestingError("EndIf without Else or If");
            }
            Nesting.pop_back();
            done = frame.Mode != TSkipMode::Loop && Nesting.size() + 1 == frame.Start;
        } else if (name == "?whilequery" || name == "?whilevar" || name == "?whilenotquery" ||
                   name == "?whilenotvar") {
            // No frame is needed: the depth alone tells an inner "?endwhile" from the one that
            // ends a skipped loop.
            Nesting.push_back(TBlock::While);
        } else if (name == "?endwhile") {
            if (Nesting.empty() || Nesting.back() != TBlock::While) {
                NestingError("EndWhile without While");
            }
            Nesting.pop_back();
            done = frame.Mode == TSkipMode::Loop && Nesting.size() + 1 == frame.Start;
        }
        if (done) {
            frames.pop_back();
            if (frames.empty()) {
                return Index;
            }
        }
    }
    return Index;
}

// ---------------------------------------------------------------- includes

std::string TMetaHTML::IncludeFile(TTag& Tag) {
    const TAttr* fileAttr = Tag.FindAttr("filename");
    if (fileAttr == nullptr) {
        throw EMetaException("InsertFile file name not found");
    }
    const std::string fileName = fileAttr->Value().AsString();
    try {
        // The included page is built in memory first, so when it fails halfway none of it reaches
        // the outer page, which goes on with the error text.
        return RunIncluded(fileName);
    } catch (const std::exception&) {
        // The name may come from a page variable: it is escaped like them.
        return "Error opening file \"" + XMLEncode(fileName) + "\".";
    }
}

std::string TMetaHTML::RunIncluded(const std::string& FileName) {
    // The outermost page has depth 0, so 16 levels of includes run and the next is refused;
    // IncludeFile of the deepest page turns the refusal into text.
    if (FIncludeDepth >= MaxIncludeDepth) {
        throw EMetaException("Includes nested too deeply: " + FileName);
    }
    // The name is taken relative to the template folder only (never the
    // process's current folder, which other threads share), and must stay in
    // that folder.
    const std::string path = FileName.empty() || FileName[0] == '/' || FileName[0] == '\\'
                                 ? std::string()
                                 : ContainedLocalPath(TemplateDir(), FileName);
    // ContainedLocalPath takes an empty name as the folder itself and may drop a leading "/", so
    // both kinds of name are ruled out before it is called.
    if (path.empty()) {
        throw EMetaException("Include outside the template folder: " + FileName);
    }
    TMetaHTML included;
    included.SetTemplateDir(TemplateDir());
    included.OnQuery = OnQuery;
    included.FIncludeDepth = FIncludeDepth + 1;
    included.LoadFromFile(path);
    std::ostringstream output;
    included.SaveToStream(output);
    return output.str();
}
