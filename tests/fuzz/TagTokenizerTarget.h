/*
 * Feeds one input to the tag tokenizer in four configurations and returns a text for the first
 * limit that breaks. TraceTagEvents fills the parser's event slots with handlers that log to a
 * string; FuzzTagTokenizer then puts measuring handlers around five of them, each of which counts
 * the event, notes its length and passes it on to the logging one. The logging handlers must
 * therefore be installed first, since the wrappers copy what they find in the slots. Parser, log
 * and counters are made anew for each configuration, so nothing carries over between them.
 */
#pragma once

#include "foundation/TagTokenizer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Hooks every event of `parser` and writes one line per event into `trace`,
// so that two parses of the same input can be compared.
inline void TraceTagEvents(TParseHTML& parser, std::string& trace) {
    // The factories hand back handlers that keep `trace` by reference and the name as a bare
    // pointer. The string must therefore stay alive as long as events can fire, and the names must
    // be literals.
    const auto notify = [&trace](const char* name) {
        return [&trace, name](TCustomParseHTML*) { (trace += name) += '\n'; };
    };
    const auto text = [&trace](const char* name) {
        return [&trace, name](TCustomParseHTML*, const std::string& s) {
            ((trace += name) += s) += '\n';
        };
    };
    // The tag is turned into text while the event runs, so the trace stays readable after the tag
    // has been freed or taken by a handler.
    const auto tag = [&trace](const char* name) {
        return [&trace, name](TCustomParseHTML*, TTag* t) {
            ((trace += name) += t->ToSourceText()) += '\n';
        };
    };
    // The quote character goes in front of the string: abc in double quotes is logged as
    // ScriptStringDone "abc, so strings that differ only in their quotes give different lines.
    const auto string = [&trace](const char* name) {
        return [&trace, name](TCustomParseHTML*, const std::string& s, char q) {
            (((trace += name) += q) += s) += '\n';
        };
    };
    parser.OnTagStart = notify("TagStart");
    parser.OnTag = notify("Tag");
    parser.OnTagRead = text("TagRead ");
    parser.OnCloseTagRead = text("CloseTagRead ");
    parser.OnAttr = notify("Attr");
    parser.OnParameter = text("Parameter ");
    parser.OnAttrDone = [&trace](TCustomParseHTML*, TAttr* a) {
        (trace += "AttrDone ") += a->Name() + '=' + a->Value().AsString() + '\n';
    };
    parser.OnTagDone = tag("TagDone ");
    parser.OnTagEnd = tag("TagEnd ");
    parser.OnText = notify("Text");
    parser.OnTextDone = text("TextDone ");
    parser.OnScriptStart = notify("ScriptStart");
    parser.OnScript = notify("Script");
    parser.OnScriptDone = text("ScriptDone ");
    parser.OnScriptEnd = text("ScriptEnd ");
    parser.OnScriptStringStart = notify("ScriptStringStart");
    parser.OnScriptString = notify("ScriptString");
    parser.OnScriptStringDone = string("ScriptStringDone ");
    parser.OnScriptStringEnd = string("ScriptStringEnd ");
    parser.OnScriptSectionDone = text("ScriptSectionDone ");
    parser.OnError = [&trace](TCustomParseHTML*, int code, const std::string& msg,
                              const std::string& s) {
        (trace += "Error " + std::to_string(code) + ' ' + msg + ' ') += s + '\n';
    };
}

// The ways the program runs the tag tokenizer: data files, templates
// (command prefix, tags taken by the handler), pages with scripts, whole
// scripts.
struct TagTokenizerMode {
    char prefix;
    bool scripts;
    // When false, the OnTagDone handler takes each finished tag over with ExtractCurrentTag.
    bool free_tags;
    // Chooses ParseScriptString, which treats the whole input as script, over ParseString.
    bool whole_script;
};

inline const std::vector<TagTokenizerMode>& TagTokenizerModes() {
    static const std::vector<TagTokenizerMode> modes = {
        {'\0', false, true, false},
        {'?', false, false, false},
        {'\0', true, true, false},
        {'\0', true, true, true},
    };
    return modes;
}

// Fuzz entry point of the tag tokenizer: parses `data` in every mode and
// checks that no event hands out more text than the input could give and
// that the number of events stays proportional to the input. Returns what
// broke, or an empty text.
inline std::string FuzzTagTokenizer(std::string_view data) {
    // The added constants leave room for tiny inputs: an empty one may still give 16 characters
    // and 64 events, and 10 bytes may give 36 characters and 224 events.
    const std::size_t text_limit = 2 * data.size() + 16;
    const std::size_t event_limit = 16 * data.size() + 64;
    for (const TagTokenizerMode& mode : TagTokenizerModes()) {
        TParseHTML parser;
        parser.CommandPrefix = mode.prefix;
        parser.SetEnableScripts(mode.scripts);
        parser.SetFreeTags(mode.free_tags);
        std::string trace;
        TraceTagEvents(parser, trace);
        std::size_t events = 0;
        std::size_t longest = 0;
        // Owns the tags taken from the parser until this mode is finished, so they outlive the
        // events that delivered them.
        std::vector<std::unique_ptr<TTag>> kept;
        const auto measure = [&](std::size_t length) {
            ++events;
            longest = std::max(longest, length);
        };
        // The logging handler is copied out before its slot is overwritten. Calling
        // parser.OnTextDone from inside the new handler would call that handler again without end.
        const auto text_done = parser.OnTextDone;
        parser.OnTextDone = [&](TCustomParseHTML* sender, const std::string& s) {
            measure(s.size());
            text_done(sender, s);
        };
        const auto tag_done = parser.OnTagDone;
        // A tag's size is its name plus the names and values of its attributes: a tag "a" with
        // href=x counts 1 + 4 + 1 = 6.
        parser.OnTagDone = [&](TCustomParseHTML* sender, TTag* tag) {
            std::size_t length = tag->Name().size();
            for (const auto& attr : tag->List()) {
                length += attr->Name().size() + attr->Value().AsString().size();
            }
            measure(length);
            tag_done(sender, tag);
            // Extraction comes last because the size and the trace line are both read from the tag
            // while the parser still holds it.
            if (!mode.free_tags) {
                kept.push_back(sender->ExtractCurrentTag());
            }
        };
        const auto error = parser.OnError;
        parser.OnError = [&](TCustomParseHTML* sender, int code, const std::string& msg,
                             const std::string& s) {
            measure(s.size());
            error(sender, code, msg, s);
        };
        const auto section = parser.OnScriptSectionDone;
        parser.OnScriptSectionDone = [&](TCustomParseHTML* sender, const std::string& s) {
            measure(s.size());
            section(sender, s);
        };
        const auto script = parser.OnScriptDone;
        parser.OnScriptDone = [&](TCustomParseHTML* sender, const std::string& s) {
            measure(s.size());
            script(sender, s);
        };
        if (mode.whole_script) {
            parser.ParseScriptString(std::string(data));
        } else {
            parser.ParseString(std::string(data));
        }
        // The limits are checked after the parse, and the first broken one ends the run, so later
        // modes are not tried.
        if (longest > text_limit) {
            return "an event handed out " + std::to_string(longest) + " characters";
        }
        if (events > event_limit) {
            return std::to_string(events) + " events for " + std::to_string(data.size()) +
                   " characters";
        }
        // A finished parse must hold neither its input nor a tag, also in the mode where the
        // handler took the tags away.
        if (parser.Source() != nullptr || parser.CurrentTag() != nullptr) {
            return "the parse left its source or tag behind";
        }
    }
    return {};
}

} // namespace testsupport
