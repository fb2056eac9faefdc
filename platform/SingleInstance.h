#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One running copy of the program per user. The first start listens on a
// local socket in a folder only the user can enter; a later start hands its
// parameters to that copy and ends. A lock file around the check means two
// starts at the same moment cannot both become the first.
//
// Works on the calling thread's Qt event loop (a QCoreApplication must
// exist before Start).
class SingleInstance {
public:
    // What a message asks of the running copy.
    enum class MessageKind {
        Parameters, // a second start's parameters
        ShutDown,   // "ShutDown Quillfen": close for real, saving everything
    };
    using MessageHandler =
        std::function<void(MessageKind kind, const std::vector<std::string>& parameters)>;

    // The most parameters handed over, and their length in characters.
    static constexpr int MaxParameters = 10;
    static constexpr int MaxParameterLength = 300;

    // name names the socket and the lock. folder is where both live; empty
    // takes RuntimeFolder(name).
    explicit SingleInstance(std::string name, std::string folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class StartResult {
        First,     // this copy listens now
        HandedOver // another copy runs and took the parameters
    };
    // Becomes the first copy, or hands parameters (cut to MaxParameters of
    // MaxParameterLength characters) to the running one. A socket left by
    // a copy that died is replaced. Throws std::runtime_error when neither
    // works (the folder is unusable, the lock cannot be had).
    StartResult Start(const std::vector<std::string>& parameters);

    // Messages that arrive before a handler is set wait for it, and reach
    // it in their order as soon as it is set (on the next turn of the event
    // loop).
    void SetHandler(MessageHandler handler);
    // Messages received and waiting for a handler.
    int WaitingCount() const;

    // Sends kind to the running copy found under name and folder; false
    // when none is running or it could not be reached.
    static bool Send(const std::string& name, const std::string& folder, MessageKind kind,
                     const std::vector<std::string>& parameters = {});

    // $XDG_RUNTIME_DIR (else the temporary folder) + "/" + name + "-" + uid,
    // created 0700. Throws std::runtime_error when it cannot be made or is
    // not the user's own private folder.
    static std::string RuntimeFolder(const std::string& name);

    // What a second start hands over of its parameters (the program's own
    // name not among them): the first MaxParameters, each cut to
    // MaxParameterLength characters.
    static std::vector<std::string> HandedParameters(const std::vector<std::string>& arguments);

    // Reads the body of one message as the running copy receives it (the
    // kind, then the parameters as a Qt string list); false when it is no
    // message of ours, or announces more than MaxParameters parameters.
    static bool DecodeMessage(std::string_view body, MessageKind& kind,
                              std::vector<std::string>& parameters);

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace platform
