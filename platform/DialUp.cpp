/*
 * Lists, dials and hangs up dial-up connections by running nmcli, behind a replaceable
 * process-wide service. Listing and hanging up go through the runner and block until nmcli ends;
 * dialling goes through the starter, which returns at once and reports later through a callback. A
 * dial's state (active flag, number, entry, password file, stop function) is set in Dial and
 * cleared in EndDial, which completion, cancelling and destruction share. The dial number tells a
 * late callback of an older dial from the current one. There is no locking, so calls and callbacks
 * belong on one thread with a running Qt event loop.
 */
#include "platform/DialUp.h"

#include "platform/Process.h"
#include "platform/TempFiles.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <array>
#include <cstdio>
#include <fstream>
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

// Starts the real nmcli; see NetworkManagerDialUp::Starter.
std::function<void()> StartNmcli(const std::vector<std::string>& arguments,
                                 NetworkManagerDialUp::Finished finished) {
    const std::string nmcli = FindProgram("nmcli");
    if (nmcli.empty()) {
        // Reported from the event loop, so the caller has its stop function before finished runs.
        QTimer::singleShot(0, [finished] { finished(std::nullopt, "nmcli was not found"); });
        return [] {};
    }
    QStringList list;
    for (const std::string& argument : arguments) {
        list.append(QString::fromStdString(argument));
    }
    auto* process = new QProcess;
    process->setProgram(QString::fromStdString(nmcli));
    process->setArguments(list);
    QObject::connect(
        process, &QProcess::finished, process,
        [process, finished](int code, QProcess::ExitStatus status) {
            // The process is the sender of the signal being handled, so it may only be deleted
            // once control is back in the event loop.
            process->deleteLater();
            const std::string error =
                QString::fromLocal8Bit(process->readAllStandardError()).trimmed().toStdString();
            if (status == QProcess::NormalExit && code == 0) {
                finished(process->readAllStandardOutput().toStdString(), error);
            } else {
                finished(std::nullopt, error.empty() ? "nmcli failed" : error);
            }
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finished](QProcess::ProcessError error) {
                         // QProcess emits no finished signal when the program fails to start, so
                         // that case is reported here. Other errors, such as a crash, are followed
                         // by that signal; reporting them here too would call finished twice.
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             finished(std::nullopt, process->errorString().toStdString());
                         }
                     });
    process->start();
    // The QPointer turns null once the process object is deleted, so stopping after the end does
    // nothing. Disconnecting comes before the kill, or the killed process would still call
    // finished. The wait blocks for at most two seconds.
    return [guard = QPointer<QProcess>(process)] {
        if (guard) {
            guard->disconnect();
            guard->kill();
            guard->waitForFinished(2000);
            guard->deleteLater();
        }
    };
}

// Splits one terse line at its unescaped ":" and removes the escapes.
std::vector<std::string> SplitTerse(std::string_view line) {
    // Starts with one empty field, so an empty line gives one field, not none. The text a\:b:gsm
    // gives "a:b" and "gsm"; a lone backslash at the end of the line is kept as it is.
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
        // The last line may lack its line break: substr with npos has then taken all that was
        // left, and an empty rest ends the loop.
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

void DialUp::Dial(const std::string&, const std::string&, const std::string&, DialDone done) {
    // Deferred like a real result, so done never runs inside the call to Dial.
    QTimer::singleShot(0, [done] { done({false, "Dialling is not available"}); });
}

std::string NmcliPasswordFileText(const std::string& password) {
    // A line break would start a line of nmcli's own; the password ends
    // before it.
    const std::string value = password.substr(0, password.find_first_of("\r\n"));
    std::string text;
    // The type of the entry is not known here, so the password is given under each dial-up type.
    for (const std::string_view type : kDialUpTypes) {
        text += std::string(type) + ".password:" + value + "\n";
    }
    return text;
}

NetworkManagerDialUp::NetworkManagerDialUp() : FRunner(RunNmcli), FStarter(StartNmcli) {}

// An empty starter means the real nmcli, even when the runner is a replacement.
NetworkManagerDialUp::NetworkManagerDialUp(Runner runner, Starter starter)
    : FRunner(std::move(runner)), FStarter(starter ? std::move(starter) : StartNmcli) {}

NetworkManagerDialUp::~NetworkManagerDialUp() {
    // Stopped first, because the callback given to the starter holds this object's address and
    // must not run after it is gone.
    if (FStop) {
        FStop();
    }
    EndDial();
}

// Safe to call with no dial running. The password file is removed here, so this must come after
// nmcli has ended or been stopped, as it may still have to read the file.
void NetworkManagerDialUp::EndDial() {
    FActive = false;
    FStop = nullptr;
    FDialling.clear();
    if (!FPasswordFile.empty()) {
        std::remove(FPasswordFile.c_str());
        FPasswordFile.clear();
    }
}

void NetworkManagerDialUp::Dial(const std::string& entry, const std::string& /*user*/,
                                const std::string& password, DialDone done) {
    if (FActive) {
        QTimer::singleShot(0, [done] { done({false, "A dial is in progress"}); });
        return;
    }
    std::vector<std::string> arguments = {"connection", "up", entry};
    if (!password.empty()) {
        std::error_code error;
        FPasswordFile = CreateTempFile("tarnwick-dial-", error);
        if (FPasswordFile.empty()) {
            // Nothing has been marked active yet, so the next Dial is accepted after this failure.
            QTimer::singleShot(0, [done, message = error.message()] { done({false, message}); });
            return;
        }
        std::ofstream file(FPasswordFile, std::ios::binary | std::ios::trunc);
        file << NmcliPasswordFileText(password);
        file.close();
        arguments.emplace_back("passwd-file");
        arguments.push_back(FPasswordFile);
    }
    FDialling = entry;
    // Set before the starter runs: a starter that finishes at once would otherwise have its result
    // dropped by the check in the callback.
    FActive = true;
    const int id = ++FDialId;
    // The starter may finish at once: the stop function counts only while
    // this dial still runs.
    std::function<void()> stop =
        FStarter(arguments, [this, done, id](std::optional<std::string> output, std::string error) {
            if (!FActive || id != FDialId) {
                return;
            }
            // The state is cleared before done runs, so done may start the next dial itself.
            EndDial();
            done({output.has_value(), output ? std::string() : error});
        });
    // If dial 1 finishes inside the starter and its done starts dial 2, FDialId is 2 here and the
    // stop function of dial 1 is dropped instead of replacing that of dial 2.
    if (FActive && id == FDialId) {
        FStop = std::move(stop);
    }
}

void NetworkManagerDialUp::CancelDial() {
    if (!FActive) {
        return;
    }
    // Copied because EndDial clears FDialling before the name is needed for HangUp.
    const std::string entry = FDialling;
    if (FStop) {
        FStop();
    }
    EndDial();
    // nmcli may have brought the link up just before it was stopped.
    HangUp(entry);
}

bool NetworkManagerDialUp::HangUp(const std::string& entry) {
    return FRunner({"connection", "down", entry}).has_value();
}

std::vector<std::string> NetworkManagerDialUp::List(bool activeOnly) {
    std::vector<std::string> arguments = {"-t", "-f", "NAME,TYPE", "connection", "show"};
    if (activeOnly) {
        arguments.emplace_back("--active");
    }
    const std::optional<std::string> output = FRunner(arguments);
    // A failed nmcli gives the same empty list as a system without dial-up entries.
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
    // Created on first use, and again on the first call after SetDialUp(nullptr).
    if (!current) {
        current = std::make_unique<NetworkManagerDialUp>();
    }
    return *current;
}

void SetDialUp(std::unique_ptr<DialUp> dialUp) {
    // Destroys the previous service, which stops its running dial; references obtained earlier
    // from TheDialUp are invalid from here on.
    Current() = std::move(dialUp);
}

} // namespace platform
