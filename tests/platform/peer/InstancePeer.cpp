// A second program for the single-instance tests: one start of a program
// that uses the running-copy hand-over, in its own process.
//   InstancePeer FOLDER hand PARAMETERS...  becomes the first copy (prints
//       "first", then the first message it receives, and ends) or hands the
//       parameters over (exit code 3)
//   InstancePeer FOLDER shutdown            sends the shut-down request

#include "platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication Application(argc, argv);
    if (argc < 3)
        return 2;
    const std::string Folder = argv[1];
    const std::string Mode = argv[2];
    using platform::SingleInstance;
    if (Mode == "shutdown")
        return SingleInstance::Send("Peer", Folder, SingleInstance::MessageKind::ShutDown) ? 0 : 1;
    std::vector<std::string> Parameters(argv + 3, argv + argc);
    SingleInstance Instance("Peer", Folder);
    if (Instance.Start(Parameters) == SingleInstance::StartResult::HandedOver)
        return 3;
    std::printf("first\n");
    std::fflush(stdout);
    Instance.SetHandler([](SingleInstance::MessageKind Kind, const std::vector<std::string>& Got) {
        std::printf("%s",
                    Kind == SingleInstance::MessageKind::ShutDown ? "shutdown" : "parameters");
        for (const std::string& Parameter : Got)
            std::printf(" %s", Parameter.c_str());
        std::printf("\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
