#include "platform/SingleInstance.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <stdexcept>
#include <utility>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A message is a 4-byte length and then the kind and the parameters; a
// larger one than ten cut parameters can make is refused.
constexpr quint32 MaxMessageSize = 64 * 1024;
// How long a start waits for another start that holds the lock, and for
// the running copy to take the message.
constexpr int LockWaitMs = 10000;
constexpr int SendWaitMs = 5000;

QString SocketPath(const std::string& folder, const std::string& name) {
    return QString::fromStdString(folder + "/" + name + ".socket");
}

QString LockPath(const std::string& folder, const std::string& name) {
    return QString::fromStdString(folder + "/" + name + ".lock");
}

std::string CutParameter(const std::string& Text) {
    QString Value = QString::fromStdString(Text);
    if (Value.size() > SingleInstance::MaxParameterLength) {
        qsizetype Length = SingleInstance::MaxParameterLength;
        // Never half a surrogate pair.
        if (Value.at(Length - 1).isHighSurrogate())
            --Length;
        Value.truncate(Length);
    }
    return Value.toStdString();
}

QByteArray EncodeMessage(SingleInstance::MessageKind kind,
                         const std::vector<std::string>& parameters) {
    QStringList List;
    for (const std::string& Parameter : SingleInstance::HandedParameters(parameters))
        List.append(QString::fromStdString(Parameter));
    QByteArray Body;
    {
        QDataStream Out(&Body, QIODevice::WriteOnly);
        Out.setVersion(QDataStream::Qt_6_0);
        Out << static_cast<quint8>(kind) << List;
    }
    QByteArray Frame;
    QDataStream Head(&Frame, QIODevice::WriteOnly);
    Head << static_cast<quint32>(Body.size());
    Frame.append(Body);
    return Frame;
}

} // namespace

struct SingleInstance::Impl {
    std::string Name;
    std::string Folder;
    QObject Context;
    std::unique_ptr<QLocalServer> Server;
    MessageHandler Handler;
    std::deque<std::pair<MessageKind, std::vector<std::string>>> Waiting;
    bool FlushPlanned = false;

    void Accept();
    void Read(QLocalSocket* Socket, QByteArray& Buffer);
    void Deliver(MessageKind Kind, std::vector<std::string> Parameters);
    void Flush();
};

void SingleInstance::Impl::Accept() {
    while (QLocalSocket* Socket = Server->nextPendingConnection()) {
        auto Buffer = std::make_shared<QByteArray>();
        QObject::connect(Socket, &QLocalSocket::readyRead, Socket,
                         [this, Socket, Buffer] { Read(Socket, *Buffer); });
        QObject::connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
        // Data may have come with the connection.
        if (Socket->bytesAvailable() > 0)
            Read(Socket, *Buffer);
    }
}

void SingleInstance::Impl::Read(QLocalSocket* Socket, QByteArray& Buffer) {
    Buffer.append(Socket->readAll());
    if (Buffer.size() < 4)
        return;
    quint32 Size = 0;
    {
        QDataStream Head(Buffer.left(4));
        Head >> Size;
    }
    if (Size > MaxMessageSize) {
        Socket->abort();
        return;
    }
    if (static_cast<quint32>(Buffer.size()) < 4 + Size)
        return;
    MessageKind Kind = MessageKind::Parameters;
    std::vector<std::string> Parameters;
    const QByteArray Body = Buffer.mid(4, Size);
    const bool Valid =
        DecodeMessage(std::string_view(Body.constData(), static_cast<std::size_t>(Body.size())),
                      Kind, Parameters);
    Buffer.clear();
    // One message per connection.
    Socket->disconnectFromServer();
    if (Valid)
        Deliver(Kind, std::move(Parameters));
}

void SingleInstance::Impl::Deliver(MessageKind Kind, std::vector<std::string> Parameters) {
    Waiting.emplace_back(Kind, std::move(Parameters));
    if (Handler)
        Flush();
}

void SingleInstance::Impl::Flush() {
    FlushPlanned = false;
    while (Handler && !Waiting.empty()) {
        auto [Kind, Parameters] = std::move(Waiting.front());
        Waiting.pop_front();
        // A copy: the handler may replace itself.
        MessageHandler Call = Handler;
        Call(Kind, Parameters);
    }
}

bool SingleInstance::DecodeMessage(std::string_view body, MessageKind& kind,
                                   std::vector<std::string>& parameters) {
    const QByteArray Body =
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size()));
    QDataStream In(Body);
    In.setVersion(QDataStream::Qt_6_0);
    quint8 Kind = 0;
    // The parameters as a string list writes them: their count, then each.
    // The count is read first, so that a message announcing more than a
    // start hands over is refused before anything is kept for them.
    quint32 Count = 0;
    In >> Kind >> Count;
    if (In.status() != QDataStream::Ok || Count > static_cast<quint32>(MaxParameters))
        return false;
    std::vector<std::string> Received;
    for (quint32 Index = 0; Index < Count; ++Index) {
        QString Item;
        In >> Item;
        if (In.status() != QDataStream::Ok)
            return false;
        Received.push_back(Item.toStdString());
    }
    if (!In.atEnd())
        return false;
    if (Kind == static_cast<quint8>(MessageKind::Parameters))
        kind = MessageKind::Parameters;
    else if (Kind == static_cast<quint8>(MessageKind::ShutDown))
        kind = MessageKind::ShutDown;
    else
        return false;
    // The sender cut them already; a peer that did not gets them cut here.
    parameters = HandedParameters(Received);
    return true;
}

SingleInstance::SingleInstance(std::string name, std::string folder)
    : FImpl(std::make_unique<Impl>()) {
    FImpl->Name = std::move(name);
    FImpl->Folder = folder.empty() ? RuntimeFolder(FImpl->Name) : std::move(folder);
}

SingleInstance::~SingleInstance() {
    if (FImpl->Server)
        FImpl->Server->close();
}

SingleInstance::StartResult SingleInstance::Start(const std::vector<std::string>& parameters) {
    QLockFile Lock(LockPath(FImpl->Folder, FImpl->Name));
    if (!Lock.tryLock(LockWaitMs))
        throw std::runtime_error("Cannot take the lock of the running copy in " + FImpl->Folder);
    if (Send(FImpl->Name, FImpl->Folder, MessageKind::Parameters, parameters))
        return StartResult::HandedOver;
    const QString Path = SocketPath(FImpl->Folder, FImpl->Name);
    // No copy answers under the lock: a socket file left is a dead copy's.
    QLocalServer::removeServer(Path);
    auto Server = std::make_unique<QLocalServer>();
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server->listen(Path))
        throw std::runtime_error("Cannot listen on " + Path.toStdString() + ": " +
                                 Server->errorString().toStdString());
    QObject::connect(Server.get(), &QLocalServer::newConnection, &FImpl->Context,
                     [Impl = FImpl.get()] { Impl->Accept(); });
    FImpl->Server = std::move(Server);
    return StartResult::First;
}

void SingleInstance::SetHandler(MessageHandler handler) {
    FImpl->Handler = std::move(handler);
    if (FImpl->Handler && !FImpl->Waiting.empty() && !FImpl->FlushPlanned) {
        FImpl->FlushPlanned = true;
        QTimer::singleShot(0, &FImpl->Context, [Impl = FImpl.get()] { Impl->Flush(); });
    }
}

int SingleInstance::WaitingCount() const {
    return static_cast<int>(FImpl->Waiting.size());
}

bool SingleInstance::Send(const std::string& name, const std::string& folder, MessageKind kind,
                          const std::vector<std::string>& parameters) {
    QLocalSocket Socket;
    Socket.connectToServer(SocketPath(folder, name));
    if (!Socket.waitForConnected(SendWaitMs))
        return false;
    // Once written the message is the running copy's: it reads it when its
    // event loop turns, even after this end has closed.
    Socket.write(EncodeMessage(kind, parameters));
    while (Socket.bytesToWrite() > 0)
        if (!Socket.waitForBytesWritten(SendWaitMs))
            return false;
    Socket.disconnectFromServer();
    return true;
}

std::string SingleInstance::RuntimeFolder(const std::string& name) {
    QString Base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (Base.isEmpty() || !QDir::isAbsolutePath(Base) || !QDir(Base).exists())
        Base = QDir::tempPath();
    const std::string Folder =
        Base.toStdString() + "/" + name + "-" + std::to_string(static_cast<long>(::getuid()));
    if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create " + Folder + ": " + std::strerror(errno));
    // A folder someone else made (in a shared temporary folder), or one
    // others can enter, would let them answer in this copy's place.
    struct stat Info {};
    if (::lstat(Folder.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) ||
        Info.st_uid != ::getuid() || (Info.st_mode & 077) != 0)
        throw std::runtime_error(Folder + " is not a private folder of this user");
    return Folder;
}

std::vector<std::string>
SingleInstance::HandedParameters(const std::vector<std::string>& arguments) {
    std::vector<std::string> Result;
    for (const std::string& Argument : arguments) {
        if (static_cast<int>(Result.size()) == MaxParameters)
            break;
        Result.push_back(CutParameter(Argument));
    }
    return Result;
}

} // namespace platform
