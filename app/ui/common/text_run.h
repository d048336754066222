// One run of a plain-text document in a colour or face of its own: a text shown as plain
// text (no markup is ever read from it) with one part set apart.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>

namespace ui {

class TextRun : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
  // In UTF-16 units of the document's text; a start below 0 colours nothing.
  Q_PROPERTY(int start READ start WRITE setStart NOTIFY changed)
  Q_PROPERTY(int length READ length WRITE setLength NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  // The run's face (family, size and weight); the view's own until one is set.
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
  // The height of every line of the whole document, in logical pixels; 0 leaves the face's
  // own (a text edit has no line height of its own to set).
  Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY changed)

 public:
  explicit TextRun(QObject* parent = nullptr);

  [[nodiscard]] QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  [[nodiscard]] int start() const { return start_; }
  void setStart(int start);
  [[nodiscard]] int length() const { return length_; }
  void setLength(int length);
  [[nodiscard]] const QColor& color() const { return color_; }
  void setColor(const QColor& color);
  [[nodiscard]] const QFont& font() const { return font_; }
  void setFont(const QFont& font);
  [[nodiscard]] double lineHeight() const { return lineHeight_; }
  void setLineHeight(double height);

  // Colours the run again; the view calls it after each change of the text.
  Q_INVOKABLE void apply();

 Q_SIGNALS:
  void changed();

 private:
  QPointer<QQuickTextDocument> document_;
  int start_ = -1;
  int length_ = 0;
  QColor color_;
  QFont font_;
  bool fontSet_ = false;
  double lineHeight_ = 0;
  bool applying_ = false;
};

}  // namespace ui
