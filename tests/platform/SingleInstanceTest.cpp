/*
 * Exercises the rule of one running copy with real processes and a real Unix socket, Peer.socket,
 * in a fresh folder. The first copy lives in the test process or in a peer program; a later start
 * sends its parameters through the socket and ends, which the peer reports with exit code 3. In
 * the test process messages are delivered while RunEventLoopUntil turns the event loop, so a test
 * sets a handler, starts a peer or writes to the socket, and then waits for the result.
 */
#include "platform/SingleInstance.h"

#include "tests/support/EventLoop.h"
#include "tests/support/TempHome.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using platform::SingleInstance;
using Message = std::pair<SingleInstance::MessageKind, std::vector<std::string>>;

// Runs the peer program to its end; its exit code and what it printed.
std::pair<int, std::string> RunPeer(const std::string& Folder, const QStringList& Arguments) {
    // Waiting for the process does not run the test's event loop, so a peer must be able to
    // deliver its message and end before the first copy here has handled it.
    QProcess Peer;
    Peer.start(QStringLiteral(TARNWICK_INSTANCE_PEER),
               QStringList{QString::fromStdString(Folder)} + Arguments);
    EXPECT_TRUE(Peer.waitForFinished(-1));
    return {Peer.exitCode(), Peer.readAllStandardOutput().toStdString()};
}

TEST(SingleInstance, LaterStartsHandOverTheirCutParametersAndEnd) {
    const std::string Folder = testsupport::MakeTempFolder("run");
    SingleInstance First("Peer", Folder);
    // The first copy's own parameters are not sent to its handler: just the two peer messages are
    // waiting below.
    ASSERT_EQ(First.Start({"ignored"}), SingleInstance::StartResult::First);

    // Twelve parameters, one of 400 characters: ten arrive, cut to 300.
    QStringList Twelve;
    for (int I = 1; I <= 12; ++I)
        Twelve << QString::number(I);
    // Index 1 is the second parameter, so the long text must arrive between "1" and "3".
    Twelve[1] = QString(400, QLatin1Char('x'));
    EXPECT_EQ(RunPeer(Folder, QStringList{QStringLiteral("hand")} + Twelve).first, 3);
    EXPECT_EQ(RunPeer(Folder, {QStringLiteral("shutdown")}).first, 0);

    // Nothing is handled before a handler is set; then both, in order.
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return First.WaitingCount() == 2; }));
    std::vector<Message> Got;
    First.SetHandler(
        [&Got](SingleInstance::MessageKind Kind, const std::vector<std::string>& Parameters) {
            Got.emplace_back(Kind, Parameters);
        });
    // SetHandler does not call the handler itself. The waiting messages follow from the event
    // loop, so the caller can finish its own setup first.
    EXPECT_TRUE(Got.empty());
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Got.size() == 2; }));
    EXPECT_EQ(Got[0].first, SingleInstance::MessageKind::Parameters);
    std::vector<std::string> Expected{"1", std::string(300, 'x'), "3", "4", "5", "6", "7", "8", "9",
                                      "10"};
    EXPECT_EQ(Got[0].second, Expected);
    EXPECT_EQ(Got[1].first, SingleInstance::MessageKind::ShutDown);
    EXPECT_TRUE(Got[1].second.empty());
}

TEST(SingleInstance, SocketOfADeadCopyIsReplaced) {
    const std::string Folder = testsupport::MakeTempFolder("run");
    // Nobody runs: sending finds no one.
    EXPECT_FALSE(SingleInstance::Send("Peer", Folder, SingleInstance::MessageKind::ShutDown));
    // A socket bound and never served, as a killed copy leaves it.
    const std::string Path = Folder + "Peer.socket";
    const int Stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // copy adds no terminating zero. The structure was zeroed above and one byte is held back, so
    // the path stays terminated.
    Path.copy(Address.sun_path, sizeof(Address.sun_path) - 1);
    // bind creates the file at Path, and closing the socket does not remove it. As listen was
    // never called, a connection is refused although the name exists.
    ASSERT_EQ(::bind(Stale, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
    ::close(Stale);
    EXPECT_FALSE(SingleInstance::Send("Peer", Folder, SingleInstance::MessageKind::ShutDown));

    SingleInstance First("Peer", Folder);
    // The mere presence of the socket file must not count as a running copy, or no start could
    // succeed after a kill.
    ASSERT_EQ(First.Start({}), SingleInstance::StartResult::First);
    std::vector<std::string> Got;
    First.SetHandler(
        [&Got](SingleInstance::MessageKind, const std::vector<std::string>& P) { Got = P; });
    EXPECT_EQ(RunPeer(Folder, {QStringLiteral("hand"), QStringLiteral("-forceclose")}).first, 3);
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return !Got.empty(); }));
    EXPECT_EQ(Got, std::vector<std::string>{"-forceclose"});
}

// A message announcing more parameters than a start hands over (here the
// most a count can say, in nine bytes) is refused; the copy goes on taking
// messages.
TEST(SingleInstance, AMessageAnnouncingTooManyParametersIsRefused) {
    const std::string Folder = testsupport::MakeTempFolder("run");
    SingleInstance First("Peer", Folder);
    ASSERT_EQ(First.Start({}), SingleInstance::StartResult::First);
    std::vector<Message> Got;
    First.SetHandler(
        [&Got](SingleInstance::MessageKind Kind, const std::vector<std::string>& Parameters) {
            Got.emplace_back(Kind, Parameters);
        });
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    (Folder + "Peer.socket").copy(Address.sun_path, sizeof(Address.sun_path) - 1);
    ASSERT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
    // The last four bytes are the count, 0xffffffff or 4294967295, and no parameter follows. The
    // count has to be checked before room is reserved or strings are read for it.
    const unsigned char Frame[] = {0, 0, 0, 5, 0, 0xff, 0xff, 0xff, 0xff};
    ASSERT_EQ(::write(Socket, Frame, sizeof Frame), static_cast<ssize_t>(sizeof Frame));
    ::close(Socket);
    EXPECT_EQ(RunPeer(Folder, {QStringLiteral("hand"), QStringLiteral("after")}).first, 3);
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return !Got.empty(); }));
    // A single entry shows that the refused frame did not reach the handler, not even as a message
    // with an empty list.
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0].second, std::vector<std::string>{"after"});
}

// Both processes are started before either is waited for, and which one wins is left to the
// scheduler. The roles are read from the exit codes: if A ends with 0, B must end with 3 and A
// must have printed "first" and then "parameters from-b".
TEST(SingleInstance, TwoStartsAtOnceLeaveOneRunning) {
    const std::string Folder = testsupport::MakeTempFolder("run");
    QProcess A;
    QProcess B;
    A.start(QStringLiteral(TARNWICK_INSTANCE_PEER),
            {QString::fromStdString(Folder), QStringLiteral("hand"), QStringLiteral("from-a")});
    B.start(QStringLiteral(TARNWICK_INSTANCE_PEER),
            {QString::fromStdString(Folder), QStringLiteral("hand"), QStringLiteral("from-b")});
    ASSERT_TRUE(A.waitForFinished(-1));
    ASSERT_TRUE(B.waitForFinished(-1));
    // One became the first copy and received the other's parameters.
    const bool AFirst = A.exitCode() == 0;
    QProcess& Running = AFirst ? A : B;
    QProcess& Second = AFirst ? B : A;
    EXPECT_EQ(Running.exitCode(), 0);
    EXPECT_EQ(Second.exitCode(), 3);
    EXPECT_EQ(Running.readAllStandardOutput().toStdString(),
              std::string("first\nparameters ") + (AFirst ? "from-b" : "from-a") + "\n");
}

TEST(SingleInstance, RuntimeFolderIsPrivateToTheUser) {
    const std::string Folder = SingleInstance::RuntimeFolder("Peer");
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(Folder.rfind(testsupport::CurrentHome(), 0), 0u) << Folder;
    struct stat Info {};
    ASSERT_EQ(::stat(Folder.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
    // A folder others can enter is refused, not used.
    ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
    EXPECT_THROW(SingleInstance::RuntimeFolder("Peer"), std::runtime_error);
    // Without a folder argument the constructor depends on the runtime folder, so it has to refuse
    // as well and not fall back to another place.
    EXPECT_THROW(SingleInstance("Peer"), std::runtime_error);
}

} // namespace
