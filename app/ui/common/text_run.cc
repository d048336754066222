#include "ui/common/text_run.h"

#include <QScopedValueRollback>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace ui {

TextRun::TextRun(QObject* parent) : QObject(parent) {
  connect(this, &TextRun::changed, this, &TextRun::apply);
}

void TextRun::setDocument(QQuickTextDocument* document) {
  if (document_ == document) return;
  document_ = document;
  Q_EMIT changed();
}

void TextRun::setStart(int start) {
  if (start_ == start) return;
  start_ = start;
  Q_EMIT changed();
}

void TextRun::setLength(int length) {
  if (length_ == length) return;
  length_ = length;
  Q_EMIT changed();
}

void TextRun::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  Q_EMIT changed();
}

void TextRun::setFont(const QFont& font) {
  if (fontSet_ && font_ == font) return;
  font_ = font;
  fontSet_ = true;
  Q_EMIT changed();
}

void TextRun::setLineHeight(double height) {
  if (lineHeight_ == height) return;
  lineHeight_ = height;
  Q_EMIT changed();
}

void TextRun::apply() {
  // Colouring is a change of the document too, which its view reports as a change of
  // the text.
  if (!document_ || applying_) return;
  const QScopedValueRollback<bool> applying(applying_, true);
  QTextDocument* doc = document_->textDocument();
  if (doc == nullptr) return;
  // The text keeps the view's colour everywhere else.
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  all.setCharFormat(QTextCharFormat());
  QTextBlockFormat lines;
  if (lineHeight_ > 0)
    lines.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
  else
    lines.setLineHeight(0, QTextBlockFormat::SingleHeight);
  all.mergeBlockFormat(lines);
  const int end = doc->characterCount() - 1;  // the document's last character is its own
  if (start_ < 0 || length_ <= 0 || start_ + length_ > end) return;
  if (!color_.isValid() && !fontSet_) return;
  QTextCursor run(doc);
  run.setPosition(start_);
  run.setPosition(start_ + length_, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  if (color_.isValid()) format.setForeground(color_);
  if (fontSet_) {
    // The family, size and weight the font was given, its size already converted for the
    // screen.
    format.setFont(font_, QTextCharFormat::FontPropertiesSpecifiedOnly);
  }
  run.mergeCharFormat(format);
}

}  // namespace ui
