#pragma once

#include <string>
#include <vector>

// The dial-up connections of the system as SetGlobalDefaults listed them
// (platform/DialUp.h), in the system's order.
const std::vector<std::string>& DialUpEntries();

// Lists the dial-up connections again.
void RefreshDialUpEntries();

// The check made right after UseDialup is read: when the program dials
// (UseDialup) and Connection is not among the listed connections (compared
// ignoring ASCII case, an empty name included), the user is told and the
// first listed connection takes its place. With no connections listed there
// is nothing to choose from, and nothing is said.
void CheckDialUpConnection();
