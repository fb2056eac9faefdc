#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The dial-up connections of the system, in place of the Windows RAS phone
// book: the entries the user can dial and the ones connected now.
class DialUp {
public:
    virtual ~DialUp() = default;
    // Names of the dial-up entries, in the order the system lists them.
    virtual std::vector<std::string> Entries() = 0;
    // Names of the dial-up entries that are connected now.
    virtual std::vector<std::string> OpenConnections() = 0;
};

// NetworkManager's dial-up kinds of connection (mobile broadband, PPPoE,
// ADSL), listed through the nmcli tool. Without nmcli, or when it fails (no
// NetworkManager running), there are no entries.
class NetworkManagerDialUp : public DialUp {
public:
    // Runs nmcli with the arguments and gives its standard output, or nothing
    // when it cannot be run or fails.
    using Runner = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

    NetworkManagerDialUp(); // runs the real nmcli found on PATH
    explicit NetworkManagerDialUp(Runner runner);

    std::vector<std::string> Entries() override;
    std::vector<std::string> OpenConnections() override;

private:
    std::vector<std::string> List(bool activeOnly);

    Runner FRunner;
};

// The names of the dial-up connections in the terse output of
// "nmcli -t -f NAME,TYPE connection show" (lines NAME:TYPE, with ":" and "\"
// in values escaped by a backslash).
std::vector<std::string> ParseNmcliDialUpEntries(const std::string& terseOutput);

// The process-wide dial-up service (NetworkManager by default).
DialUp& TheDialUp();
// Replaces it (tests); nullptr restores the default.
void SetDialUp(std::unique_ptr<DialUp> dialUp);

} // namespace platform
