/*
 * Defines the one table of options that resetting, loading and saving all walk, so a new option
 * needs a row here and no code of its own elsewhere if its kind already exists. Each row points at
 * a global variable, and SetOptionDefault matches the type of that variable with the type of the
 * default at run time. The two helpers at the end give the loading code its password decoding and
 * its failure texts.
 */
#include "foundation/GlobalOptionTable.h"

#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/ScramblePassword.h"

#include <stdexcept>
#include <type_traits>

// The table is built once, on the first call, and holds addresses rather than values, so a caller
// that goes through a row changes the live option.
const std::vector<TOptionKey>& OptionKeys() {
    using K = TOptionKind;
    // The order of the rows matters. LoadGlobals checks the dial-up connection right after it
    // reads UseDialup, so Connection has to stand before it. The first 20 rows, Retries to
    // LargeFile, are counted by kRegistryOptionCount, so a row put among them pushes LargeFile out
    // of that range. The kind must also fit the pointer: OptionVariable uses std::get, which
    // throws when the row holds another pointer type. DefaultRoot has a function as its default
    // because UserDocumentsFolder may still be empty when the table is built.
    static const std::vector<TOptionKey> Keys = {
        {"Retries", K::Integer, &Retries, 3},
        {"TimeOut", K::Integer, &TimeOut, 180},
        {"Paralel", K::Integer, &Paralel, 5},
        {"Disconnect", K::Boolean, &Disconnect, false},
        {"UseProxy", K::Boolean, &UseProxy, false},
        {"ProxyName", K::Text, &ProxyName, ""},
        {"ProxyPort", K::Text, &ProxyPort, "80"},
        {"ProxyUsername", K::Text, &ProxyUsername, ""},
        {"Key", K::Password, &Key, ""},
        {"DefaultRoot", K::Text, &DefaultRoot, [] { return UserDocumentsFolder; }},
        {"DefaultRange", K::Byte, &DefaultRange, 0},
        {"DefaultSpeed", K::Byte, &DefaultSpeed, 0},
        {"Recycle", K::Boolean, &Recycle, false},
        {"Connection", K::Text, &Connection, ""},
        {"UseDialup", K::Boolean, &UseDialup, false},
        {"SilentConnect", K::Boolean, &SilentConnect, false},
        {"Clipboard", K::Boolean, &Clipboard, false},
        {"DialProtection", K::LevelName, &DialProtection, 0},
        {"Notify", K::SharedBoolean, &Notify, false},
        {"LargeFile", K::Integer, &LargeFile, 100},
        // The registry key ends here.
        {"VerboseLog", K::Boolean, &VerboseLog, false},
        {"Referer", K::Integer, &Referer, 0},
        {"CustomReferer", K::Text, &CustomReferer, ""},
        {"Usebrowser", K::Boolean, &Usebrowser, true},
        {"HomeToRoot", K::Boolean, &HomeToRoot, true},
        {"SchStartAutomatic", K::Boolean, &SchStartAutomatic, true},
        {"SchDisconnect", K::Boolean, &SchDisconnect, true},
        {"SchClose", K::Boolean, &SchClose, true},
        {"schShutDown", K::Boolean, &schShutDown, false},
        {"SchMaxTime", K::Integer, &SchMaxTime, 180},
        {"SchMaxAllFiles", K::Integer, &SchMaxAllFiles, -2000},
        {"SchMaxSiteFiles", K::Integer, &SchMaxSiteFiles, -1000},
        {"SchManStart", K::Byte, &SchManStart, 0},
        {"ShowImages", K::Boolean, &ShowImages, true},
        {"LastInfoUpdate", K::Float, &LastInfoUpdate, 0.0},
        {"SocksAuthenticate", K::Boolean, &SocksAuthenticate, false},
        {"SocksServer", K::Text, &SocksServer, ""},
        {"SocksPort", K::Text, &SocksPort, ""},
        {"SocksLevel", K::Text, &SocksLevel, "5"},
        {"SocksUserCode", K::Text, &SocksUserCode, ""},
        {"SocksPassword", K::Password, &SocksPassword, ""},
        {"NavigateBrowserOnly", K::Boolean, &NavigateBrowserOnly, false},
        {"Pages", K::Integer, &Pages, 0},
        {"Sub", K::Integer, &Sub, 0},
        {"ShowTree", K::Boolean, &ShowTree, false},
        {"NewsFeedLastUpdate", K::DateTime, &NewsFeedLastUpdate, 0.0},
        {"ShowInTray", K::Boolean, &ShowInTray, false},
        {"ShowDeals", K::Boolean, &ShowDeals, true},
        {"MinFreeSpace", K::Integer, &MinFreeSpace, 1024},
    };
    return Keys;
}

namespace {

// The type of value a variable holds (the value inside an atomic).
template <class T> struct TValueOf { using Type = T; };
// Looks through the atomic, so that DialProtection, an atomic int32_t, accepts the default 0 by
// the same rule as a plain int32_t such as Retries.
template <class T> struct TValueOf<std::atomic<T>> { using Type = T; };

} // namespace

void SetOptionDefault(const TOptionKey& Option) {
    // The two nested visits are compiled for every pairing of a variable type with a default type,
    // including pairs no row uses. The branches therefore have to be if constexpr: a plain if
    // would also compile assignments such as a text to a bool pointer's target.
    std::visit(
        [&Option](auto* Variable) {
            std::visit(
                [&Option, Variable](const auto& Default) {
                    using TValue =
                        typename TValueOf<std::remove_pointer_t<decltype(Variable)>>::Type;
                    using TDefault = std::decay_t<decltype(Default)>;
                    constexpr bool IsText = std::is_same_v<TValue, std::string>;
                    // bool counts as integral in C++, so it is excluded by hand. Without that, an
                    // int32_t default on a bool variable would be accepted instead of reaching the
                    // throw below.
                    constexpr bool IsInteger =
                        std::is_integral_v<TValue> && !std::is_same_v<TValue, bool>;
                    // The function is called at this moment, so it gives the folder as it is when
                    // the defaults are set. In the next branch an integer default is narrowed to
                    // the variable's type, so for a uint8_t the default has to lie within 0 to
                    // 255.
                    if constexpr (IsText && std::is_same_v<TDefault, std::string (*)()>) {
                        *Variable = Default();
                    } else if constexpr ((IsText && std::is_same_v<TDefault, const char*>) ||
                                         (IsInteger && std::is_same_v<TDefault, int32_t>) ||
                                         std::is_same_v<TValue, TDefault>) {
                        *Variable = static_cast<TValue>(Default);
                    } else {
                        // Reached only when a row pairs a variable with a default of the wrong
                        // type. The compiler cannot see this, as both are variants, so such a row
                        // shows up when the defaults are first set.
                        throw std::logic_error(std::string("the default of ") + Option.Name +
                                               " does not fit its variable");
                    }
                },
                Option.Default);
        },
        Option.Target);
}

// Callers put what() of a caught exception into the list of failures they report, so the decoder's
// own error is replaced here by a fixed text. Only EPasswordError is replaced; other exceptions
// pass through unchanged.
std::string ReadStoredPassword(const std::string& Stored) {
    try {
        return UnscramblePassword(Stored);
    } catch (const EPasswordError&) {
        throw EGlobalsError("the stored password cannot be read");
    }
}

// A damaged SocksPassword, for example, gives "SocksPassword: the stored password cannot be read".
std::string OptionFailure(const TOptionKey& Option, const std::exception& Error) {
    return std::string(Option.Name) + ": " + Error.what();
}
