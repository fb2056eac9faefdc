/*
 * Builds script exceptions, substituting a plain TScriptError when the given pointer is null.
 */
#include "foundation/Errors.h"

EScriptException::EScriptException(const std::string& message,
                                   std::shared_ptr<const TScriptError> error)
    : Exception(message), FError(error ? std::move(error) : std::make_shared<TScriptError>()) {}
