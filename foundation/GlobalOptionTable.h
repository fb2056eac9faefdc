#pragma once

#include "foundation/Exception.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// The options in the order in which Globals.dat holds them, each with its
// key name, its kind, the variable it lives in and its default. The first 20
// are also the values of the older registry key, in the same order.

enum class TOptionKind {
    Integer,       // int32_t, decimal
    Byte,          // uint8_t, an integer of which the low 8 bits count
    Boolean,       // bool, "1" or "0"
    SharedBoolean, // std::atomic<bool>, stored like Boolean
    Text,          // std::string as it is
    Password,      // std::string, stored in the protected password form
    Float,         // double
    DateTime,      // TDateTime, in the stored date-time form
    LevelName      // std::atomic<int32_t>, stored as its name in DialProtectionNames
};

using TOptionTarget = std::variant<int32_t*, uint8_t*, bool*, std::atomic<bool>*, std::string*,
                                   double*, std::atomic<int32_t>*>;

// The default of an option: a value of the variable's type, or a function
// that gives it when the defaults are set (a folder known only at start-up).
using TOptionDefault = std::variant<int32_t, bool, double, const char*, std::string (*)()>;

struct TOptionKey {
    const char* Name;
    TOptionKind Kind;
    TOptionTarget Target;
    TOptionDefault Default;
};

// Sets the variable of Option to its default.
void SetOptionDefault(const TOptionKey& Option);

// The variable of an option, of the type its kind names.
template <class T> T& OptionVariable(const TOptionKey& Option) {
    return *std::get<T*>(Option.Target);
}

// The text that reports a failure with an option: its name and the message.
std::string OptionFailure(const TOptionKey& Option, const std::exception& Error);

// All 48 keys.
const std::vector<TOptionKey>& OptionKeys();

// A value of the options that cannot be read or written.
class EGlobalsError : public Exception {
public:
    using Exception::Exception;
};

// The password of a stored value. A damaged value raises EGlobalsError whose
// message leaves the value out: the older form is as good as the password.
std::string ReadStoredPassword(const std::string& Stored);

// How many of the first keys the older registry key mirrors.
inline constexpr std::size_t kRegistryOptionCount = 20;
