#pragma once

#include <functional>
#include <string>

// The program's help: short pages in the program folder's "help/", one per
// topic ("topic-15.html"), opened in the user's browser. A topic without a
// page opens the contents ("index.html").
std::string HelpPageFor(const std::string& ProgramFolder, int Topic);

// Installs the handler that opens the pages (see ui/controls/HelpTopic.h);
// when a page cannot be opened, Tell gets the message saying why.
void InstallHelpPages(const std::string& ProgramFolder,
                      std::function<void(const std::string& Message)> Tell);
