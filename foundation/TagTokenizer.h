#pragma once

#include "foundation/Sources.h"
#include "foundation/TagModel.h"

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <unordered_map>

class TCustomParseHTML;

using TParseNotifyEvent = std::function<void(TCustomParseHTML* Sender)>;
using TParseEvent = std::function<void(TCustomParseHTML* Sender, const std::string& S)>;
using TAttrEvent = std::function<void(TCustomParseHTML* Sender, TAttr* Attr)>;
using TTagEvent = std::function<void(TCustomParseHTML* Sender, TTag* Tag)>;
using TScriptStringEvent =
    std::function<void(TCustomParseHTML* Sender, const std::string& S, char QuoteChar)>;
using TParseErrorEvent = std::function<void(TCustomParseHTML* Sender, int Code,
                                            const std::string& Msg, const std::string& S)>;

// The event-driven tokenizer of tag files: "<name attr=value ...>" records
// with quoted or bare values and no entities, escapes or self-closing form.
// Values are handed over exactly as they stood between their quotes; the
// writers choose how to encode them. It builds no tree: what it finds goes
// to the dispatch methods (`DoXxx`), which fire the events; a subclass may
// override them to collect the results itself.
//
// Syntax errors never stop a parse: `DoError` reports them and reading goes
// on. An exception raised by a handler passes out of the parse routine.
class TCustomParseHTML {
public:
    TCustomParseHTML();
    virtual ~TCustomParseHTML();
    TCustomParseHTML(const TCustomParseHTML&) = delete;
    TCustomParseHTML& operator=(const TCustomParseHTML&) = delete;

    // Raises ESourceError "File not found: " + name for a missing file.
    void ParseFile(const std::string& FileName);
    void ParseString(std::string Text);
    // Reads the whole stream from its start.
    void ParseStream(std::istream& Stream);
    // The whole input read as one script section.
    void ParseScriptFile(const std::string& FileName);
    void ParseScriptString(std::string Text);

    // OpenTags holds a tag named "script".
    bool InScript() const;
    // The message of an error code.
    static std::string ErrorText(int Code);

    // When not 0, only "<" followed by this character starts a tag and every
    // other "<" is text.
    char CommandPrefix = '\0';

    // The tags opened and not yet closed in the current parse.
    // Read only: the tokenizer keeps it, with a count of its tags by name.
    const TTagList& OpenTags() const { return FOpenTags; }
    // The source of the current parse; null outside a parse.
    TSource* Source() const { return FSource.get(); }
    // The tag being read; null between tags.
    TTag* CurrentTag() const { return FCurrentTag; }
    const std::string& Text() const { return FText; }
    const std::string& LastText() const { return FLastText; }

    // With `FreeTags` off, every opening tag is a new tag handed to the
    // dispatch methods; a handler that keeps it takes it here. A tag nobody
    // took is freed when the next tag begins or the parse ends.
    std::unique_ptr<TTag> ExtractCurrentTag();

protected:
    bool EnableScripts() const { return FEnableScripts; }
    // Read the content of an open "script" tag as a script section.
    void SetEnableScripts(bool Value) { FEnableScripts = Value; }
    bool FreeTags() const { return FFreeTags; }
    // On: each opening tag is added to OpenTags, which owns it. Off: see
    // `ExtractCurrentTag`; tags then never enter OpenTags, so every closing
    // tag is an error 5 and script sections are never entered.
    void SetFreeTags(bool Value) { FFreeTags = Value; }

    // Discards characters of codes 0 to 32.
    virtual void SkipWhiteSpace();
    virtual void Parse();
    // From "<!--" to the next "-->".
    virtual void ReadComment();
    // The content of a script element up to its closing tag, or a whole
    // script input, read as JavaScript is read: the strings it reports are
    // the string literals, and the code between them is everything else,
    // byte for byte. A string still open where the section ends reports no
    // end (`DoScriptStringEnd`), as it has no closing quote.
    virtual void ReadScriptSection();
    virtual void ReadTag();

    virtual void DoTagStart() { Fire(OnTagStart); }
    virtual void DoTag() { Fire(OnTag); }
    virtual void DoTagRead(const std::string& S) { Fire(OnTagRead, S); }
    virtual void DoCloseTagRead(const std::string& S) { Fire(OnCloseTagRead, S); }
    virtual void DoAttr() { Fire(OnAttr); }
    virtual void DoParameter(const std::string& S) { Fire(OnParameter, S); }
    virtual void DoAttrDone(TAttr* Attr) { Fire(OnAttrDone, Attr); }
    virtual void DoTagDone(TTag* Tag) { Fire(OnTagDone, Tag); }
    virtual void DoTagEnd(TTag* Tag) { Fire(OnTagEnd, Tag); }
    virtual void DoText() { Fire(OnText); }
    virtual void DoTextDone(const std::string& S) { Fire(OnTextDone, S); }
    virtual void DoCommentStart() { Fire(OnCommentStart); }
    virtual void DoComment() { Fire(OnComment); }
    virtual void DoCommentDone(const std::string& S) { Fire(OnCommentDone, S); }
    virtual void DoCommentEnd(const std::string& S) { Fire(OnCommentEnd, S); }
    virtual void DoScriptStart() { Fire(OnScriptStart); }
    virtual void DoScript() { Fire(OnScript); }
    virtual void DoScriptDone(const std::string& S) { Fire(OnScriptDone, S); }
    virtual void DoScriptEnd(const std::string& S) { Fire(OnScriptEnd, S); }
    virtual void DoScriptStringStart() { Fire(OnScriptStringStart); }
    virtual void DoScriptString() { Fire(OnScriptString); }
    virtual void DoScriptStringDone(const std::string& S, char QuoteChar) {
        Fire(OnScriptStringDone, S, QuoteChar);
    }
    virtual void DoScriptStringEnd(const std::string& S, char QuoteChar) {
        Fire(OnScriptStringEnd, S, QuoteChar);
    }
    virtual void DoScriptSectionDone(const std::string& S) { Fire(OnScriptSectionDone, S); }
    virtual void DoError(int Code, const std::string& S);

    TParseNotifyEvent OnTagStart;
    TParseNotifyEvent OnTag;
    TParseEvent OnTagRead;
    TParseEvent OnCloseTagRead;
    TParseNotifyEvent OnAttr;
    TParseEvent OnParameter;
    TAttrEvent OnAttrDone;
    TTagEvent OnTagDone;
    TTagEvent OnTagEnd;
    TParseNotifyEvent OnText;
    TParseEvent OnTextDone;
    TParseNotifyEvent OnCommentStart;
    TParseNotifyEvent OnComment;
    TParseEvent OnCommentDone;
    TParseEvent OnCommentEnd;
    TParseNotifyEvent OnScriptStart;
    TParseNotifyEvent OnScript;
    TParseEvent OnScriptDone;
    TParseEvent OnScriptEnd;
    TParseNotifyEvent OnScriptStringStart;
    TParseNotifyEvent OnScriptString;
    TScriptStringEvent OnScriptStringDone;
    TScriptStringEvent OnScriptStringEnd;
    TParseEvent OnScriptSectionDone;
    TParseErrorEvent OnError;

private:
    template <class Event, class... Args>
    void Fire(const Event& Handler, const Args&... Arguments) {
        if (Handler) {
            Handler(this, Arguments...);
        }
    }
    void Run(std::unique_ptr<TSource> Source, bool WholeScript);
    void RunFile(const std::string& FileName, bool WholeScript);
    void ReadClosingTag();
    void ReadOpeningTag();
    void ReadAttribute();
    void FlushText();
    bool ScriptEndsHere();

    // Read by InScript and a closing tag after every tag: a count by name
    // (lower-cased) of the tags in FOpenTags answers without a walk over it.
    int OpenCount(const std::string& LowerName) const;

    TTagList FOpenTags;
    std::unordered_map<std::string, int> FOpenCounts;
    std::unique_ptr<TSource> FSource;
    TTag* FCurrentTag = nullptr;
    std::unique_ptr<TTag> FLooseTag;
    std::string FText;
    std::string FLastText;
    bool FEnableScripts = false;
    // The current parse reads its whole input as one script.
    bool FWholeScript = false;
    bool FFreeTags = true;
};

// The tokenizer with its events and switches open to any user.
class TParseHTML : public TCustomParseHTML {
public:
    using TCustomParseHTML::EnableScripts;
    using TCustomParseHTML::FreeTags;
    using TCustomParseHTML::SetEnableScripts;
    using TCustomParseHTML::SetFreeTags;

    using TCustomParseHTML::OnAttr;
    using TCustomParseHTML::OnAttrDone;
    using TCustomParseHTML::OnCloseTagRead;
    using TCustomParseHTML::OnComment;
    using TCustomParseHTML::OnCommentDone;
    using TCustomParseHTML::OnCommentEnd;
    using TCustomParseHTML::OnCommentStart;
    using TCustomParseHTML::OnError;
    using TCustomParseHTML::OnParameter;
    using TCustomParseHTML::OnScript;
    using TCustomParseHTML::OnScriptDone;
    using TCustomParseHTML::OnScriptEnd;
    using TCustomParseHTML::OnScriptSectionDone;
    using TCustomParseHTML::OnScriptStart;
    using TCustomParseHTML::OnScriptString;
    using TCustomParseHTML::OnScriptStringDone;
    using TCustomParseHTML::OnScriptStringEnd;
    using TCustomParseHTML::OnScriptStringStart;
    using TCustomParseHTML::OnTag;
    using TCustomParseHTML::OnTagDone;
    using TCustomParseHTML::OnTagEnd;
    using TCustomParseHTML::OnTagRead;
    using TCustomParseHTML::OnTagStart;
    using TCustomParseHTML::OnText;
    using TCustomParseHTML::OnTextDone;
};
