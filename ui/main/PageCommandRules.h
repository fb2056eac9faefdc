#pragma once

#include <memory>
#include <optional>

class TCommand;

// The command a "docommand" page command stands for: named by its "command"
// attribute, with every other attribute copied as it is (a value keeps its
// quotes and ampersands inside it). Raises ECommandError "Command DoCommand
// must have a command attribute." without one.
std::unique_ptr<TCommand> CommandOfDoCommand(const TCommand& DoCommand);

// The site number of a page command: its "siteid", else (with OrId) its
// "id"; nothing when it has none or it is no number.
std::optional<int> PageCommandSiteId(const TCommand& Command, bool OrId);
