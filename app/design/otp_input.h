// The one-time code input's logic: the cleaning pass run on every change of the code, the callbacks
// it makes, Return, and the border of each of the six boxes.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "design/control_theme.h"

namespace design {

// What one change of the code leads to.
struct CodeEdit {
  QString clean;          // the cleaned code
  bool rewrite = false;   // the code must become `clean` (another change)
  bool edited = false;    // the owner hears of an edit
  bool complete = false;  // the owner hears of a complete code
  bool operator==(const CodeEdit&) const = default;
};
[[nodiscard]] CodeEdit codeEdit(const QString& arrived);

struct BoxBorder {
  QString token;
  double width = 1;
  bool operator==(const BoxBorder&) const = default;
};
// "danger" 2 on every box while `error`; else "accent" 2 on the next box to fill (the last
// one when all are full) while focused; else "borderStrong" 1.
[[nodiscard]] BoxBorder otpBoxBorder(int index, qsizetype length, bool error, bool focused);

// `OTPInput`'s view-model. The code is the owner's; once `watching` (the view is on
// screen), every change of it runs the cleaning pass, which writes the cleaned code back
// (a change of its own) and emits `edited` and `completed` as the pass says. A pasted
// "12 34-56" therefore gives two edits and one completion.
class OtpCode : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  Q_PROPERTY(bool watching READ watching WRITE setWatching NOTIFY facesChanged)
  Q_PROPERTY(bool error READ error WRITE setError NOTIFY facesChanged)
  Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY facesChanged)
  Q_PROPERTY(QVariantList borderColors READ borderColors NOTIFY facesChanged)
  Q_PROPERTY(QVariantList borderWidths READ borderWidths NOTIFY facesChanged)
  Q_PROPERTY(double radius READ radius NOTIFY facesChanged)

 public:
  static constexpr int kBoxes = 6;

  explicit OtpCode(QObject* parent = nullptr) : OtpCode(ControlTheme::shared(), parent) {}
  explicit OtpCode(ControlTheme theme, QObject* parent = nullptr);

  [[nodiscard]] const QString& code() const { return code_; }
  void setCode(const QString& code);
  [[nodiscard]] bool watching() const { return watching_; }
  void setWatching(bool on);
  [[nodiscard]] bool error() const { return error_; }
  void setError(bool on);
  [[nodiscard]] bool focused() const { return focused_; }
  void setFocused(bool on);

  [[nodiscard]] BoxBorder border(int index) const {
    return otpBoxBorder(index, code_.size(), error_, focused_);
  }
  [[nodiscard]] QVariantList borderColors() const;
  [[nodiscard]] QVariantList borderWidths() const;
  // The boxes' corners follow the standard button's.
  [[nodiscard]] double radius() const;

  // Return in the field: completes a code of six characters, else nothing.
  Q_INVOKABLE bool submit();

 Q_SIGNALS:
  void codeChanged();
  void facesChanged();
  void edited();
  void completed();

 private:
  void flag(bool& field, bool on);

  ControlTheme theme_;
  QString code_;
  bool watching_ = false;
  bool error_ = false;
  bool focused_ = false;
};

}  // namespace design
