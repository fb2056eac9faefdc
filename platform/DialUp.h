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
    // How a dial ended: connected, or not with the system's error text.
    struct DialResult {
        bool Connected = false;
        std::string Error;
    };
    using DialDone = std::function<void(const DialResult& result)>;

    virtual ~DialUp() = default;
    // Names of the dial-up entries, in the order the system lists them.
    virtual std::vector<std::string> Entries() = 0;
    // Names of the dial-up entries that are connected now.
    virtual std::vector<std::string> OpenConnections() = 0;
    // Starts connecting entry and returns at once; done runs later on the
    // calling thread's event loop. An empty user or password leaves the
    // entry's own. One dial at a time: a dial asked for while one runs ends
    // at once as failed. A system without dialling fails every dial.
    virtual void Dial(const std::string& entry, const std::string& user,
                      const std::string& password, DialDone done);
    // Stops a dial in progress (its done is not called). Then takes entry
    // down in case it came up meanwhile.
    virtual void CancelDial() {}
    // Takes the connection of entry down and waits for that; false when it
    // could not.
    virtual bool HangUp(const std::string& /*entry*/) { return false; }
};

// NetworkManager's dial-up kinds of connection (mobile broadband, PPPoE,
// ADSL), listed through the nmcli tool. Without nmcli, or when it fails (no
// NetworkManager running), there are no entries.
class NetworkManagerDialUp : public DialUp {
public:
    // Runs nmcli with the arguments and gives its standard output, or nothing
    // when it cannot be run or fails.
    using Runner = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

    // Starts nmcli with the arguments and returns at once; finished runs
    // with its standard output (nothing when it failed) and its error text.
    // The returned function stops it (finished is then not called).
    using Finished = std::function<void(std::optional<std::string> output, std::string error)>;
    using Starter =
        std::function<std::function<void()>(const std::vector<std::string>&, Finished finished)>;

    NetworkManagerDialUp(); // runs the real nmcli found on PATH
    explicit NetworkManagerDialUp(Runner runner, Starter starter = {});
    ~NetworkManagerDialUp() override;

    std::vector<std::string> Entries() override;
    std::vector<std::string> OpenConnections() override;
    // "nmcli connection up <entry>"; a password goes to nmcli in a file only
    // the user can read ("passwd-file"), removed when nmcli ends, never on
    // its command line. NetworkManager keeps the entry's own user name.
    void Dial(const std::string& entry, const std::string& user, const std::string& password,
              DialDone done) override;
    void CancelDial() override;
    // "nmcli connection down <entry>".
    bool HangUp(const std::string& entry) override;

private:
    std::vector<std::string> List(bool activeOnly);
    void EndDial();

    Runner FRunner;
    Starter FStarter;
    std::function<void()> FStop;
    bool FActive = false;
    int FDialId = 0;
    std::string FDialling;
    std::string FPasswordFile;
};

// The lines of an nmcli passwd-file that give password to every dial-up
// kind of connection ("gsm.password:...", ...).
std::string NmcliPasswordFileText(const std::string& password);

// The names of the dial-up connections in the terse output of
// "nmcli -t -f NAME,TYPE connection show" (lines NAME:TYPE, with ":" and "\"
// in values escaped by a backslash).
std::vector<std::string> ParseNmcliDialUpEntries(const std::string& terseOutput);

// The process-wide dial-up service (NetworkManager by default).
DialUp& TheDialUp();
// Replaces it (tests); nullptr restores the default.
void SetDialUp(std::unique_ptr<DialUp> dialUp);

} // namespace platform
