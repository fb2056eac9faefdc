#pragma once

#include "foundation/Exception.h"

#include <string>

// A stored password that cannot be read (an older-form value holding a
// character other than a digit or "#") or one that cannot be protected for
// storing.
class EPasswordError : public Exception {
public:
    using Exception::Exception;
};

// The passwords of the program's data (proxy, SOCKS, site logins) are plain
// text in memory; in stored data they pass through these functions, and
// nothing else knows the stored form.
//
// Stored form written: protected for the current user (platform
// ProtectedData), so only this user can turn it back. Older form, only read:
// each byte mixed with a fixed value and written as its decimal number
// followed by "#". Its built-in key makes it as good as clear text, which is
// why it is never written; a value read in it is written protected at the
// next save.

// Mixes every byte with the fixed value of the older form; its own inverse.
std::string MixPasswordBytes(const std::string& S);

// The stored text of a password: empty for an empty password, the protected
// form otherwise. Throws EPasswordError when it cannot be protected (the
// password is never stored in the clear instead).
std::string ScramblePassword(const std::string& Password);

// The password of a stored text in either form. A protected value that cannot
// be turned back (another user's or computer's, or damaged) reads as empty and
// writes one line to the event log. Throws EPasswordError for an older-form
// value that holds a character other than a digit or "#".
std::string UnscramblePassword(const std::string& Stored);
