/*
 * Keeps the process-wide registry of command handlers and the list of local pages whose links may
 * issue commands. An address passes MayDispatch first; ExecuteURL then parses it without repeating
 * that check, and Execute offers the command to the handlers until one sets the handled flag.
 * Failures end in ShowMessage, which logs the text and also passes it to the window's callback if
 * one is set.
 */
#include "foundation/CmdMgr.h"

#include "foundation/Logging.h"
#include "foundation/TextScan.h"
#include "foundation/UrlEscape.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <exception>

TCommandManager& CommandManager() {
    // Never freed: handlers of static objects remove themselves while the
    // process ends, in an order no one controls.
    static TCommandManager* const instance = new TCommandManager;
    return *instance;
}

TCommandManager::~TCommandManager() = default;

void TCommandManager::AddHandler(const TCommandRequestEvent& Handler) {
    if (std::find(FHandlers.begin(), FHandlers.end(), Handler) == FHandlers.end()) {
        FHandlers.push_back(Handler);
    }
}

void TCommandManager::RemoveHandler(const TCommandRequestEvent& Handler) {
    const auto found = std::find(FHandlers.rbegin(), FHandlers.rend(), Handler);
    if (found != FHandlers.rend()) {
        // A reverse iterator's base() points one element past it, so the step forward comes first
        // to make erase hit the found entry itself.
        FHandlers.erase(std::next(found).base());
    }
}

void TCommandManager::Execute(TCommand& Command, std::string& Result) {
    bool handled = false;
    std::string message;
    // A handler may add or remove handlers while it runs: walk a copy.
    const std::vector<TCommandRequestEvent> handlers = FHandlers;
    for (auto handler = handlers.rbegin(); handler != handlers.rend() && !handled; ++handler) {
        try {
            (*handler)(*this, Command, handled, Result);
        } catch (const std::exception& error) {
            // The handler may have set the flag or written part of an answer before it threw. Both
            // are reset so that the loop goes on and an older handler starts with an empty result.
            // A later error overwrites this message, and a later success drops it.
            handled = false;
            Result.clear();
            message = "Error handling command: " + Command.Name() + ": " + error.what();
        }
    }
    if (handled) {
        return;
    }
    if (message.empty()) {
        message = "No handler found for command '" + Command.Name() + "'";
    }
    ShowMessage(message);
}

void TCommandManager::ExecuteURL(std::string_view Text) {
    TCommand command;
    command.ReadURL(Text, true);
    std::string result;
    Execute(command, result);
}

void TCommandManager::ShowMessage(const std::string& Text) {
    GetLog().Add(Text);
    if (OnShowMessage) {
        OnShowMessage(Text);
    }
}

void TCommandManager::AddOwnPage(const std::string& FileName) {
    if (!FileName.empty() &&
        std::find(FOwnPages.begin(), FOwnPages.end(), FileName) == FOwnPages.end()) {
        FOwnPages.push_back(FileName);
    }
}

void TCommandManager::RemoveOwnPage(const std::string& FileName) {
    FOwnPages.erase(std::remove(FOwnPages.begin(), FOwnPages.end(), FileName), FOwnPages.end());
}

bool TCommandManager::IsOwnPage(std::string_view PageURL) const {
    constexpr std::string_view fileScheme = "file://";
    if (!AsciiStartsText(PageURL, fileScheme)) {
        return false;
    }
    PageURL.remove_prefix(fileScheme.size());
    if (AsciiStartsText(PageURL, "localhost/")) {
        PageURL.remove_prefix(9);
    }
    // The query and fragment are cut before decoding, so a "%3F" or "%23" that belongs to the file
    // name survives.
    PageURL = PageURL.substr(0, PageURL.find_first_of("?#"));
    const std::string path = UnQuoteChars(PageURL);
    return std::find(FOwnPages.begin(), FOwnPages.end(), path) != FOwnPages.end();
}

bool TCommandManager::IsCommandURL(std::string_view URL) {
    return AsciiStartsText(URL, "app://");
}

bool TCommandManager::MayDispatch(std::string_view Target, std::string_view PageURL,
                                  bool MainFrame) const {
    return MainFrame && IsCommandURL(Target) && IsOwnPage(PageURL);
}
