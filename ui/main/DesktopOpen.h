#pragma once

#include <functional>
#include <string>

// What the program hands to the desktop's opener; the messages name it.
enum class TOpenKind { Folder, Page, Help };

// Opens Target (a folder, a page or a help page on the disk, or an address)
// with the desktop's opener. Empty when the opener was started; otherwise
// the message for the user: what could not be opened and why. When the
// opener starts but then fails, TellLater gets that message from the event
// loop.
std::string OpenOnDesktop(TOpenKind Kind, const std::string& Target,
                          std::function<void(const std::string& Message)> TellLater);
