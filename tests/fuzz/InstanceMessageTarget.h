#pragma once

#include "platform/SingleInstance.h"

#include <string>
#include <string_view>
#include <vector>

// Fuzz entry point of the single-instance message reader: the bytes are
// the body of one message to the running copy. Property: what is taken is
// at most the parameters a start hands over, each cut to its length.
namespace testsupport {

inline std::string FuzzInstanceMessage(std::string_view Data) {
    using platform::SingleInstance;
    SingleInstance::MessageKind Kind = SingleInstance::MessageKind::Parameters;
    std::vector<std::string> Parameters;
    if (!SingleInstance::DecodeMessage(Data, Kind, Parameters))
        return {};
    if (Parameters.size() > static_cast<std::size_t>(SingleInstance::MaxParameters))
        return std::to_string(Parameters.size()) + " parameters taken";
    if (SingleInstance::HandedParameters(Parameters) != Parameters)
        return "parameters taken longer than a start hands them over";
    return {};
}

} // namespace testsupport
