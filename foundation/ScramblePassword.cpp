/*
 * Turns passwords into their stored text and back. Writing goes through platform::Protect; reading
 * asks platform::IsProtectedForm which form it has. The two reading functions call each other:
 * TryUnscramblePassword unprotects and passes the older form on, while UnscramblePassword decodes
 * the older form and passes the protected one back, so a value changes hands at most once. A flag
 * and a handler shared by the whole process report the first protected value that cannot be turned
 * back.
 */
#include "foundation/ScramblePassword.h"

#include "foundation/Logging.h"
#include "platform/ProtectedData.h"

#include <atomic>
#include <charconv>
#include <cstdint>

namespace {

// The fixed one-byte mixing value of the older stored form.
constexpr unsigned char kPasswordMix = 0xA7;

void AppendByte(const std::string& number, std::string& bytes) {
    int32_t value = 0;
    const char* first = number.data();
    const char* last = first + number.size();
    // from_chars accepts a leading minus, so the digits are checked separately. A number above
    // 2147483647 overflows value and ends in the same exception.
    const bool digitsOnly = number.find_first_not_of("0123456789") == std::string::npos;
    const auto [end, error] = std::from_chars(first, last, value);
    if (!digitsOnly || error != std::errc() || end != last) {
        throw EPasswordError("'" + number + "' is not a valid integer value");
    }
    // Only the low eight bits are kept: 198 gives byte 0xC6, and 300 gives 44.
    bytes += static_cast<char>(value & 0xFF);
}

std::function<void()>& UnreadableSecretHandler() {
    static std::function<void()> handler;
    return handler;
}

std::atomic<bool> unreadableSecretTold{false};

} // namespace

std::string MixPasswordBytes(const std::string& S) {
    std::string mixed = S;
    for (char& c : mixed) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kPasswordMix);
    }
    return mixed;
}

std::string ScramblePassword(const std::string& Password) {
    if (Password.empty()) {
        return {};
    }
    try {
        return platform::Protect(Password);
    } catch (const platform::ProtectedDataError& error) {
        throw EPasswordError(std::string("Cannot protect the password: ") + error.what());
    }
}

void SetUnreadableSecretHandler(std::function<void()> Handler) {
    UnreadableSecretHandler() = std::move(Handler);
}

bool UnreadableSecretTold() {
    return unreadableSecretTold.load();
}

std::optional<std::string> TryUnscramblePassword(const std::string& Stored) {
    if (platform::IsProtectedForm(Stored)) {
        if (auto plain = platform::Unprotect(Stored)) {
            return plain;
        }
        // Told once, however many values the key leaves unreadable; the
        // line never carries the stored value.
        if (!unreadableSecretTold.exchange(true)) {
            GetLog().Add(UnreadableSecretMessage);
            // The flag is already set here, so a handler that reads another unreadable value does
            // not come back to this point. Calling an empty std::function would throw, hence the
            // test.
            if (UnreadableSecretHandler()) {
                UnreadableSecretHandler()();
            }
        }
        return std::nullopt;
    }
    return UnscramblePassword(Stored);
}

std::string UnscramblePassword(const std::string& Stored) {
    if (platform::IsProtectedForm(Stored)) {
        return TryUnscramblePassword(Stored).value_or(std::string());
    }
    std::string bytes;
    std::string number;
    // "198#197#" gives the bytes 0xC6 and 0xC5, which the final mixing turns into "ab". A "#" with
    // no digits before it adds nothing.
    for (const char c : Stored) {
        if (c != '#') {
            number += c;
        } else if (!number.empty()) {
            AppendByte(number, bytes);
            number.clear();
        }
    }
    // The last number counts even without its closing "#", so "198" reads like "198#".
    if (!number.empty()) {
        AppendByte(number, bytes);
    }
    return MixPasswordBytes(bytes);
}
