#pragma once

#include <string>
#include <string_view>

// The scheme, host and port of a web address: where a form's data goes. Login
// data and stored form values are only sent to the origin of the page the form
// came from (compared exactly, as browsers compare origins), so a form that
// posts to another host, another port or from https to http gets none.
struct TURLOrigin {
    std::string Scheme; // "http" or "https"
    std::string Host;   // lower case, without user name and password
    int Port = 0;       // the scheme's default when the address names none

    bool operator==(const TURLOrigin&) const = default;
    // "scheme://host:port", for messages.
    std::string Text() const;
};

// False when URL is no absolute http or https address with a host and a
// valid port.
bool ReadURLOrigin(std::string_view URL, TURLOrigin& Origin);

// Both addresses have an origin, and it is the same.
bool SameOrigin(std::string_view A, std::string_view B);

// The origin of an address for a message, "(no web address)" when it has
// none; never the path or query, which may carry a session.
std::string OriginHostText(std::string_view URL);
