#pragma once

#include "foundation/Exception.h"

#include <memory>
#include <string>

// What went wrong inside a script value; the exception carries one of these
// so a handler can tell a conversion error from other script errors.
class TScriptError {
public:
    virtual ~TScriptError() = default;
};

// A value could not be converted to the kind asked for.
class TVariableError : public TScriptError {};

class EScriptException : public Exception {
public:
    EScriptException(const std::string& message, std::shared_ptr<const TScriptError> error);

    // The error object the exception was raised with; never null.
    const TScriptError& Error() const { return *FError; }

private:
    std::shared_ptr<const TScriptError> FError;
};

// A division whose divisor is zero.
class EDivByZero : public Exception {
public:
    using Exception::Exception;
};
