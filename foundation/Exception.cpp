/*
 * Hands the message to both the runtime_error base and FMessage, so what() and Message() return
 * the same text.
 */
#include "foundation/Exception.h"

Exception::Exception(const std::string& message) : std::runtime_error(message), FMessage(message) {}
