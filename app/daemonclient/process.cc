#include "daemonclient/process.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QThreadPool>
#include <QtConcurrentRun>

namespace daemonclient {
namespace {

std::optional<ProcessOutput> runBlocking(const ProcessCommand& command) {
  // QProcess would search PATH for a bare name.
  if (!QFileInfo(command.program).isAbsolute()) return std::nullopt;
  QProcess process;
  process.setProgram(command.program);
  process.setArguments(command.arguments);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(-1)) return std::nullopt;
  // Both streams are gathered while waiting, so a chatty child never stalls on a full pipe.
  process.waitForFinished(-1);
  ProcessOutput output;
  output.crashed = process.exitStatus() == QProcess::CrashExit;
  output.exitCode = output.crashed ? 0 : process.exitCode();
  output.out = process.readAllStandardOutput();
  output.err = process.readAllStandardError();
  return output;
}

}  // namespace

QCoro::Task<std::optional<ProcessOutput>> SystemProcessRunner::run(ProcessCommand command) {
  // The worker holds its own copy of the command: it may outlive the awaiting task.
  QFuture<std::optional<ProcessOutput>> child =
      QtConcurrent::run(QThreadPool::globalInstance(),
                        [command = std::move(command)] { return runBlocking(command); });
  co_return co_await child;
}

}  // namespace daemonclient
