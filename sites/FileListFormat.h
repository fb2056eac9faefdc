#pragma once

#include "sites/FileRecord.h"

#include <string>
#include <string_view>

class TAttr;

// The text of "FileList.dat": one "file" tag per record over four lines.
//
// Texts are written as they are between double quotes. A text that would
// break that (a double quote, a line break or another control character;
// texts from servers may hold anything) is written between single quotes
// instead, percent-encoded so that it holds no quote of either kind; the
// reader decodes every single-quoted text. Files without such texts keep the
// plain layout.

// Appends the tag of Record, with Destination as the destination written.
void AppendFileRecordText(std::string& Text, const TFileRecord& Record,
                          std::string_view Destination);

// The text of an attribute as it was before it was written.
std::string FileRecordText(const TAttr& Attr);
