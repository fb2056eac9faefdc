/*
 * Reads page commands by their attributes, either building the inner command as a new object the
 * caller owns or finding a site number, and leaves the given command unchanged.
 */
#include "ui/main/PageCommandRules.h"

#include "foundation/CmdMgr.h"

std::unique_ptr<TCommand> CommandOfDoCommand(const TCommand& DoCommand) {
    const TAttr* Name = DoCommand.FindAttr("command");
    if (Name == nullptr)
        throw ECommandError("Command DoCommand must have a command attribute.");
    auto Result = std::make_unique<TCommand>(Name->Value().AsString());
    for (int I = 0; I < DoCommand.Count(); ++I) {
        const TAttr* Attr = DoCommand.Attrs(I);
        // Compared by address, so just the attribute found above is left out.
        if (Attr != Name)
            Result->AddAttr(Attr->Name(), Attr->Value().AsString(), Attr->QuoteChar(),
                            Attr->HasValue());
    }
    return Result;
}

std::optional<int> PageCommandSiteId(const TCommand& Command, bool OrId) {
    const TAttr* Id = Command.FindAttr("siteid");
    if (Id == nullptr && OrId)
        Id = Command.FindAttr("id");
    if (Id == nullptr)
        return std::nullopt;
    // A "siteid" that is no number ends the search; "id" is not tried after it.
    try {
        return static_cast<int>(Id->Value().AsInteger());
    } catch (const std::exception&) {
        // Not a number: no site.
        return std::nullopt;
    }
}
