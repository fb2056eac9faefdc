#pragma once

#include <string>

// The options in the settings file Globals.dat, section "Settings", one key
// per option named as the option. Numbers are written in one form in every
// locale, date-times as "yyyy-mm-dd hh:nn:ss.zzz", booleans as "1" / "0",
// passwords in the protected form, the dial-protection level by its name.

// Reads every option but ShowDeals from the file. A missing key, or a number
// or date-time that cannot be read, leaves its option as it is. Each key is
// read on its own: one that raises (a damaged password) keeps its option's
// value and does not stop the keys after it; all such keys are then reported
// in one message, "Error reading settings file: " and the details (a log
// line and an error box). The dial-up check runs right after UseDialup.
void LoadGlobals(const std::string& FileName);

// Writes every option, in the order of the table, into the file; other keys
// and sections stay. A key that cannot be written (a password that cannot be
// protected is never written in the clear) keeps its old text, the others
// are written, and the failures are reported in one message, "Error writing
// settings file: " and the details.
void SaveGlobals(const std::string& FileName);
