#pragma once

#include <string>

// What the program hands to the desktop's opener; the messages name it.
enum class TOpenKind { Folder, Page, Help };

// Opens Target (a folder, a page or a help page on the disk, or an address)
// with the desktop's opener. Empty when the opener was started; otherwise
// the message for the user: what could not be opened and why.
std::string OpenOnDesktop(TOpenKind Kind, const std::string& Target);
