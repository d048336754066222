// Child processes of the application: a program and its argument vector, never a shell line.
#pragma once

#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace daemonclient {

struct ProcessCommand {
  QString program;  // an absolute path: nothing is looked up in PATH
  QStringList arguments;

  bool operator==(const ProcessCommand&) const = default;
};

// How a child that started has ended, with everything it wrote.
struct ProcessOutput {
  int exitCode = 0;      // meaningful only when it did not crash
  bool crashed = false;  // ended by a signal
  QByteArray out;
  QByteArray err;

  [[nodiscard]] bool succeeded() const { return !crashed && exitCode == 0; }
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs the command to its end with standard input at the null device; none when
  // the program could not be started or is not named by an absolute path. The
  // awaiting thread stays free meanwhile.
  virtual QCoro::Task<std::optional<ProcessOutput>> run(ProcessCommand command) = 0;
};

// Real processes, each waited for on a worker thread. There is no time limit: the
// administrator's password dialog stays open for as long as the user leaves it.
class SystemProcessRunner final : public ProcessRunner {
 public:
  QCoro::Task<std::optional<ProcessOutput>> run(ProcessCommand command) override;
};

}  // namespace daemonclient
