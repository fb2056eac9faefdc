#pragma once

#include "foundation/Exception.h"

#include <functional>
#include <optional>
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

// The same, but nothing for a protected value that cannot be turned back now
// (the key unreadable, another user's, damaged): the caller keeps the stored
// text and writes it back unchanged until a new value is entered, so that a
// key missing for a while does not cost the secret for good.
std::optional<std::string> TryUnscramblePassword(const std::string& Stored);

// What the user is told when a stored secret cannot be turned back.
inline constexpr const char* UnreadableSecretMessage =
    "A stored password could not be decrypted (the protection key could not be read). It is "
    "kept as it was stored until a new one is entered.";

// Called once in a run of the program, the first time a stored secret cannot
// be turned back, so that the window can tell the user (the event log gets a
// line as well). Main thread.
void SetUnreadableSecretHandler(std::function<void()> Handler);
// True once a stored secret could not be turned back in this run (so that
// a window made after the first one can still tell the user).
bool UnreadableSecretTold();
