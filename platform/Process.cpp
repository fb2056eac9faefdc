#include "platform/Process.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(program), list, QIODevice::ReadOnly);
    ProcessResult result;
    result.Started = process.waitForStarted(timeoutMs);
    if (!result.Started) {
        return result;
    }
    process.closeWriteChannel();
    result.Finished =
        process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!result.Finished) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.ExitCode = process.exitCode();
    result.Output = process.readAllStandardOutput().toStdString();
    return result;
}

std::string FindProgram(const std::string& name) {
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

} // namespace platform
