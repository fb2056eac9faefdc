#pragma once

#include <stdexcept>
#include <string>

// Base of every exception the program raises for parsing, conversion and file
// errors. Each component derives its own class so callers can tell them apart;
// the message is the English text shown or logged as it stands.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    const std::string& Message() const { return FMessage; }

private:
    std::string FMessage;
};

// Raised when a text cannot be converted to a number or a date, and when a
// date or time is impossible (the class library's conversion error).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
