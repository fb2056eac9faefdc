/*
 * Runs programs through QProcess in three ways: waiting for the output, starting and forgetting,
 * or being told when the program ends. ReplaceableRunner stands between callers and such a start,
 * so that a replacement, kept under a lock, can take its place.
 */
#include "platform/Process.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

namespace {

QStringList ArgumentList(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    return list;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(program), ArgumentList(arguments), QIODevice::ReadOnly);
    ProcessResult result;
    // timeoutMs counts separately for the start and for the run, so a call can take about twice
    // that long, plus up to a second for a killed process.
    result.Started = process.waitForStarted(timeoutMs);
    if (!result.Started) {
        return result;
    }
    // A program that reads its input gets end of file rather than waiting until the timeout.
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

void ReplaceableRunner::Replace(CommandRunner runner) {
    const std::lock_guard<std::mutex> lock(FLock);
    FReplacement = std::move(runner);
}

bool ReplaceableRunner::operator()(const std::string& program,
                                   const std::vector<std::string>& arguments) const {
    return (*this)(program, arguments, FReal);
}

bool ReplaceableRunner::operator()(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const CommandRunner& real) const {
    // The runner is copied under the lock and called outside it, so a slow start blocks no other
    // thread and the runner may itself call Replace.
    CommandRunner runner;
    {
        const std::lock_guard<std::mutex> lock(FLock);
        runner = FReplacement ? FReplacement : real;
    }
    return runner(program, arguments);
}

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments) {
    return QProcess::startDetached(QString::fromStdString(program), ArgumentList(arguments));
}

bool StartWatchedProcess(const std::string& program, const std::vector<std::string>& arguments,
                         ExitWatch onExit) {
    auto* process = new QProcess;
    // Nobody reads what it writes: a full pipe must not stall it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The handler disposes of the process once it has ended. It uses deleteLater because the
    // process is still emitting the signal, so the calling thread needs a running event loop.
    QObject::connect(
        process, &QProcess::finished, process,
        [process, onExit = std::move(onExit)](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (onExit) {
                onExit(status == QProcess::NormalExit ? exitCode : -1);
            }
        });
    process->start(QString::fromStdString(program), ArgumentList(arguments));
    // No finished signal follows a failed start, so the object is deleted here and onExit is not
    // called.
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

std::string FindProgram(const std::string& name) {
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

} // namespace platform
