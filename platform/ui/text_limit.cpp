#include "platform/ui/text_limit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace vx {
namespace {

constexpr const char* kLimitProperty = "vxTextLimit";
constexpr int kNoLimit = 32767;  // an edit line's own default

// A multi-line box has no limit of its own: what goes beyond it is taken out
// of the text just inserted, at its end, so the text before and after the
// insertion stays as it was.
void LimitPlainText(QPlainTextEdit* box, int limit) {
  const bool bound = box->property(kLimitProperty).isValid();
  box->setProperty(kLimitProperty, limit);
  if (bound) return;
  QTextDocument* document = box->document();
  QObject::connect(document, &QTextDocument::contentsChange, box,
                   [box, document](int position, int /*removed*/, int added) {
                     const int max = box->property(kLimitProperty).toInt();
                     if (max <= 0) return;
                     const QString text = document->toPlainText();
                     const int excess = static_cast<int>(text.size()) - max;
                     if (excess <= 0) return;
                     int end = std::min(position + added, static_cast<int>(text.size()));
                     int start = std::max(0, end - excess);
                     // Never keep half of a character that needs two units.
                     if (start > 0 && text.at(start - 1).isHighSurrogate()) --start;
                     QTextCursor cursor(document);
                     cursor.setPosition(start);
                     cursor.setPosition(end, QTextCursor::KeepAnchor);
                     cursor.removeSelectedText();
                   });
  // A text already there is cut as well.
  const int length = static_cast<int>(document->toPlainText().size());
  if (limit > 0 && length > limit) {
    QTextCursor cursor(document);
    cursor.setPosition(limit);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
}

}  // namespace

void SetTextLimit(QWidget* box, int limit) {
  if (!box) return;
  const int max = limit > 0 ? limit : kNoLimit;
  if (auto* edit = qobject_cast<QLineEdit*>(box)) {
    edit->setMaxLength(max);
  } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
    if (QLineEdit* line = combo->lineEdit()) line->setMaxLength(max);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
    LimitPlainText(plain, limit);
  }
}

}  // namespace vx
