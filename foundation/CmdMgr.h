#pragma once

#include "foundation/Exception.h"
#include "foundation/TagModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The program's own pages link to "app://" addresses and their templates ask
// questions of the program. Both become a `TCommand` that the process-wide
// `TCommandManager` offers to its handlers, newest first, until one handles
// it. The parts of the program that own the answers register the handlers.

// An "app://" address that cannot be read as a command.
class ECommandError : public Exception {
public:
    using Exception::Exception;
};

// A command: its name (lower-cased, as every tag name) and its parameters as
// attributes, each with a value and the quote that enclosed it in the address
// (0 when none). A name may repeat; FindAttr gives the last one.
class TCommand : public TTag {
public:
    using TTag::TTag;

    // Becomes the command of an "app://" address: the prefix "app://" (in any case) is
    // dropped, the name ends at the first "?" (else at the first "%3F"), a
    // name ending in "/" loses it, and the parameters name=value follow,
    // separated by "&". A value may be enclosed in single or double quotes
    // (then it may hold "&"); the parameter "url" takes all the rest of the
    // address. With Decode set, every "%XX" of the name and of each parameter
    // name and value is decoded after the address was split, so an encoded
    // "&", "=" or quote is part of a value and never a separator ("+" stays).
    // Raises ECommandError "Attribute must have a value", "Unterminated
    // string" or "Attributes must be separated by & character".
    // The attributes read before an error stay.
    void ReadURL(std::string_view Text, bool Decode);
};

class TCommandManager;

// A command handler: one method of one object. A handler that recognises the
// command sets Handled and, for a question, puts the answer into Result
// (yes/no answers are "T" and "F"). Two handlers are the same only when both
// the object and the method are.
class TCommandRequestEvent {
public:
    using TMethod = void (*)(void* Object, TCommandManager& Sender, TCommand& Command,
                             bool& Handled, std::string& Result);

    // The handler `Method` of `Object`: TCommandRequestEvent::Of<&T::Method>(this).
    template <auto Method, class T> static TCommandRequestEvent Of(T* Object) {
        return TCommandRequestEvent(Object, &Call<Method, T>);
    }

    void operator()(TCommandManager& Sender, TCommand& Command, bool& Handled,
                    std::string& Result) const {
        FMethod(FObject, Sender, Command, Handled, Result);
    }
    bool operator==(const TCommandRequestEvent&) const = default;

private:
    TCommandRequestEvent(void* Object, TMethod Method) : FObject(Object), FMethod(Method) {}

    // One function per method, so its address tells the methods apart.
    template <auto Method, class T>
    static void Call(void* Object, TCommandManager& Sender, TCommand& Command, bool& Handled,
                     std::string& Result) {
        (static_cast<T*>(Object)->*Method)(Sender, Command, Handled, Result);
    }

    void* FObject;
    TMethod FMethod;
};

// The help texts of a group of page commands. Nothing shows them yet; each
// handler keeps them beside the commands they describe.
struct TCommandHelp {
    std::string_view Name;
    std::string_view Help;
};

struct TCommandGroup {
    std::string_view Title;
    std::string_view Description;
    std::vector<TCommandHelp> Commands;
};

// The registry of command handlers. Main thread only.
class TCommandManager {
public:
    TCommandManager() = default;
    TCommandManager(const TCommandManager&) = delete;
    TCommandManager& operator=(const TCommandManager&) = delete;
    ~TCommandManager();

    // Appends Handler unless the same handler (object and method) is there.
    void AddHandler(const TCommandRequestEvent& Handler);
    // Removes the most recently added entry of the same handler; the others
    // keep their order.
    void RemoveHandler(const TCommandRequestEvent& Handler);
    int HandlerCount() const { return static_cast<int>(FHandlers.size()); }

    // Offers Command to the handlers, newest first, until one handles it;
    // Result gets the answer (empty when none). A handler that raises is
    // skipped and the next one is asked. When no handler handled the command,
    // the user is told: the error of a handler that raised, else "No handler
    // found for command '" + name + "'".
    void Execute(TCommand& Command, std::string& Result);
    // Reads the address (decoding it, see TCommand::ReadURL) and executes it;
    // the answer is dropped. Read errors raise ECommandError.
    void ExecuteURL(std::string_view Text);
    // What the content panel calls for a clicked or submitted address.
    void ExecuteCommand(std::string_view Text) { ExecuteURL(Text); }

    // Shows a message to the user (the window sets it). Without it the
    // message goes to the event log.
    std::function<void(const std::string& Text)> OnShowMessage;

    // Commands may come only from the program's own pages: a remote or
    // downloaded page must never reach a handler. The pages the program
    // builds are registered here by their local file names.
    void AddOwnPage(const std::string& FileName);
    void RemoveOwnPage(const std::string& FileName);
    // True for "file://" + the file name of a registered page (percent
    // escapes decoded; a query or fragment is ignored).
    bool IsOwnPage(std::string_view PageURL) const;
    // True when the address begins with "app://", in any case.
    static bool IsCommandURL(std::string_view URL);
    // The check of a navigation to Target that the page at PageURL started:
    // true only for a command address asked for in the main frame of one of
    // the program's own pages. Only then may it go to ExecuteCommand.
    bool MayDispatch(std::string_view Target, std::string_view PageURL, bool MainFrame) const;

private:
    void ShowMessage(const std::string& Text);

    std::vector<TCommandRequestEvent> FHandlers;
    std::vector<std::string> FOwnPages;
};

// The process-wide manager, created on first use. It lives to the end of the
// process, so objects that remove their handlers while the program ends
// (static ones included) always find it.
TCommandManager& CommandManager();
