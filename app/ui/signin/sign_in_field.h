// The frame of the sign-in screen's text fields: corners, border and focus ring by focus,
// validity and look.
#pragma once

#include <QObject>
#include <QString>

namespace ui {

struct SignInFieldFrame {
  double radius = 0;
  QString borderToken;  // a palette token
  double borderWidth = 1;
  double borderOpacity = 1;
  // The soft ring behind a focused field in the pulse look; an invalid field keeps it.
  bool halo = false;
  bool operator==(const SignInFieldFrame&) const = default;
};
[[nodiscard]] SignInFieldFrame signInFieldFrame(bool focused, bool invalid, bool signal);

// signInFieldFrame() for a view, in the current look.
class SignInFieldStyle : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
  Q_PROPERTY(bool invalid READ invalid WRITE setInvalid NOTIFY changed)
  Q_PROPERTY(double radius READ radius NOTIFY changed)
  Q_PROPERTY(QString borderToken READ borderToken NOTIFY changed)
  Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed)
  Q_PROPERTY(double borderOpacity READ borderOpacity NOTIFY changed)
  Q_PROPERTY(bool halo READ halo NOTIFY changed)

 public:
  explicit SignInFieldStyle(QObject* parent = nullptr);

  [[nodiscard]] bool focused() const { return focused_; }
  void setFocused(bool focused);
  [[nodiscard]] bool invalid() const { return invalid_; }
  void setInvalid(bool invalid);

  [[nodiscard]] double radius() const { return frame().radius; }
  [[nodiscard]] QString borderToken() const { return frame().borderToken; }
  [[nodiscard]] double borderWidth() const { return frame().borderWidth; }
  [[nodiscard]] double borderOpacity() const { return frame().borderOpacity; }
  [[nodiscard]] bool halo() const { return frame().halo; }

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] SignInFieldFrame frame() const;

  bool focused_ = false;
  bool invalid_ = false;
};

}  // namespace ui
