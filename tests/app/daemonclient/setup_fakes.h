// Stand-ins for the daemon set-up's seams: a scripted process runner and a capture of its log.
#pragma once

#include <deque>
#include <optional>

#include <gtest/gtest.h>
#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include "daemonclient/process.h"

namespace daemonclient::testing {

// Records each command and answers with the next scripted output, the last one
// again once they run out; with nothing scripted, a program that cannot start.
class FakeProcessRunner final : public ProcessRunner {
 public:
  void answer(std::optional<ProcessOutput> output) { answers_.push_back(std::move(output)); }

  QCoro::Task<std::optional<ProcessOutput>> run(ProcessCommand command) override {
    calls_.push_back(std::move(command));
    if (answers_.empty()) co_return std::nullopt;
    std::optional<ProcessOutput> output = answers_.front();
    if (answers_.size() > 1) answers_.pop_front();
    co_return output;
  }

  [[nodiscard]] const QList<ProcessCommand>& calls() const { return calls_; }

 private:
  std::deque<std::optional<ProcessOutput>> answers_;
  QList<ProcessCommand> calls_;
};

inline ProcessOutput exited(int code, QByteArray out = {}, QByteArray err = {}) {
  return {code, false, std::move(out), std::move(err)};
}

// Every message of one logging category while it lives, as "level: text"; other
// messages go on to the handler that was in place.
class LogCapture {
 public:
  explicit LogCapture(const char* category) {
    category_ = category;
    lines_ = &lines;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    lines_ = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (lines_ == nullptr || context.category == nullptr ||
        qstrcmp(context.category, category_) != 0) {
      if (previous_ != nullptr) previous_(type, context, text);
      return;
    }
    static const char* const kLevels[] = {"debug", "warning", "critical", "fatal", "info"};
    lines_->append(QString::fromUtf8(kLevels[type]) + QStringLiteral(": ") + text);
  }

  static inline const char* category_ = nullptr;
  static inline QStringList* lines_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
};

}  // namespace daemonclient::testing
