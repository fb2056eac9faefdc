#include "platform/DialUp.h"

#include "platform/Process.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

// NetworkManager connection types that dial: mobile broadband (GSM, CDMA),
// PPP over Ethernet and ADSL.
constexpr std::array<std::string_view, 4> kDialUpTypes = {"gsm", "cdma", "pppoe", "adsl"};

std::optional<std::string> RunNmcli(const std::vector<std::string>& arguments) {
    const std::string nmcli = FindProgram("nmcli");
    if (nmcli.empty()) {
        return std::nullopt;
    }
    const ProcessResult result = RunProcess(nmcli, arguments, 10000);
    if (!result.Finished || result.ExitCode != 0) {
        return std::nullopt;
    }
    return result.Output;
}

// Splits one terse line at its unescaped ":" and removes the escapes.
std::vector<std::string> SplitTerse(std::string_view line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (line[i] == ':') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

std::unique_ptr<DialUp>& Current() {
    static std::unique_ptr<DialUp> current;
    return current;
}

} // namespace

std::vector<std::string> ParseNmcliDialUpEntries(const std::string& terseOutput) {
    std::vector<std::string> names;
    std::string_view rest = terseOutput;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string> fields = SplitTerse(line);
        if (fields.size() != 2 || fields[0].empty()) {
            continue;
        }
        for (const std::string_view type : kDialUpTypes) {
            if (fields[1] == type) {
                names.push_back(fields[0]);
                break;
            }
        }
    }
    return names;
}

NetworkManagerDialUp::NetworkManagerDialUp() : FRunner(RunNmcli) {}

NetworkManagerDialUp::NetworkManagerDialUp(Runner runner) : FRunner(std::move(runner)) {}

std::vector<std::string> NetworkManagerDialUp::List(bool activeOnly) {
    std::vector<std::string> arguments = {"-t", "-f", "NAME,TYPE", "connection", "show"};
    if (activeOnly) {
        arguments.emplace_back("--active");
    }
    const std::optional<std::string> output = FRunner(arguments);
    return output ? ParseNmcliDialUpEntries(*output) : std::vector<std::string>();
}

std::vector<std::string> NetworkManagerDialUp::Entries() {
    return List(false);
}

std::vector<std::string> NetworkManagerDialUp::OpenConnections() {
    return List(true);
}

DialUp& TheDialUp() {
    std::unique_ptr<DialUp>& current = Current();
    if (!current) {
        current = std::make_unique<NetworkManagerDialUp>();
    }
    return *current;
}

void SetDialUp(std::unique_ptr<DialUp> dialUp) {
    Current() = std::move(dialUp);
}

} // namespace platform
