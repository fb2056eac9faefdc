#pragma once

#include "sites/FileRecord.h"

#include <string>
#include <string_view>
#include <vector>

// The text of "FileList.dat": one "file" tag per record over four lines.
//
// Texts are written as they are between double quotes. A text that would
// break that (a double quote, a line break or another control character;
// texts from servers may hold anything) is written between single quotes
// instead, percent-encoded so that it holds no quote of either kind; the
// reader decodes every single-quoted text. Files without such texts keep the
// plain layout.

//
// A record's post data is written only when it has some; a list written
// before post data was kept reads back with none. A secret (a password a
// login form or a web action sends) is never written: in the address's query
// and in the post data, a value that is one of Secrets is written as
// HiddenValue. Nor is the login of an address ("user:password@"), which is
// written as HiddenValue followed by its "@".

// What a secret value is written as.
inline constexpr std::string_view HiddenValue = "***";

// Appends the tag of Record, with Destination as the destination written.
void AppendFileRecordText(std::string& Text, const TFileRecord& Record,
                          std::string_view Destination,
                          const std::vector<std::string>& Secrets = {});

// Form pairs ("name=value&name=value") with every value that is one of
// Secrets replaced by HiddenValue.
std::string HideSecretValues(std::string_view Pairs, const std::vector<std::string>& Secrets);
// An address with the values of its query hidden the same way, and its
// login, if any, hidden.
std::string HideAddressSecrets(std::string_view URL, const std::vector<std::string>& Secrets);
// Whether the request of URL and PostData was written without a secret it
// sends: it cannot be sent again as it reads.
bool HasHiddenValue(std::string_view URL, std::string_view PostData);

// The text of an attribute's value, written within QuoteChar, as it was
// before it was written.
std::string FileRecordText(std::string Value, char QuoteChar);
