#include "platform/ui/text_limit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>

namespace vx {
namespace {

constexpr const char* kLimitProperty = "vxTextLimit";

// The units of the character that ends at `end` (1, or 2 for a pair).
int UnitsBefore(const QString& text, int end) {
  return end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate() ? 2
                                                                                              : 1;
}

// Where `excess` characters come out of `text`: those just before `end`
// (the end of what was inserted) as [start, end), then, when that is not
// enough, the last ones from tailStart on.
struct Cut {
  int start, end, tailStart;
};

Cut CharactersToTakeOut(const QString& text, int end, int excess) {
  const int size = static_cast<int>(text.size());
  Cut cut{0, std::clamp(end, 0, size), size};
  cut.start = cut.end;
  for (; excess > 0 && cut.start > 0; --excess) cut.start -= UnitsBefore(text, cut.start);
  for (; excess > 0 && cut.tailStart > cut.end; --excess)
    cut.tailStart -= UnitsBefore(text, cut.tailStart);
  return cut;
}

// An edit box's limit in characters. An edit box counts its own limit
// (maxLength) in UTF-16 units and cuts a pasted text between the two units
// of a character; the validator sees every text the box is given (typed,
// pasted or set by code) and takes out what goes beyond the limit at the
// end of what was inserted, whole characters only.
class CharacterLimit : public QValidator {
 public:
  CharacterLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

  State validate(QString& input, int& pos) const override {
    const int excess = TextCharacters(input) - limit_;
    if (excess <= 0) return Acceptable;
    const Cut cut = CharactersToTakeOut(input, pos, excess);
    input.truncate(cut.tailStart);
    input.remove(cut.start, cut.end - cut.start);
    pos = cut.start;
    return Acceptable;
  }

 private:
  int limit_;
};

void LimitLine(QLineEdit* line, int limit) {
  if (limit <= 0) {
    line->setValidator(nullptr);
    line->setMaxLength(32767);  // an edit line's own default
    return;
  }
  // Never fewer units than the characters need (two each at most), so that
  // the box's own limit never cuts what the validator would keep.
  line->setMaxLength(std::min(2 * limit, 32767));
  line->setValidator(new CharacterLimit(limit, line));
  // A text already there is cut as well.
  line->setText(line->text());
}

// A multi-line box has no limit of its own: what goes beyond it is taken out
// of the text just inserted, at its end, so the text before and after the
// insertion stays as it was.
void LimitPlainText(QPlainTextEdit* box, int limit) {
  const bool bound = box->property(kLimitProperty).isValid();
  box->setProperty(kLimitProperty, limit);
  QTextDocument* document = box->document();
  auto keepToLimit = [box, document](int end) {
    const int max = box->property(kLimitProperty).toInt();
    if (max <= 0) return;
    const QString text = document->toPlainText();
    const int excess = TextCharacters(text) - max;
    if (excess <= 0) return;
    const Cut cut = CharactersToTakeOut(text, end, excess);
    QTextCursor cursor(document);
    if (cut.tailStart < static_cast<int>(text.size())) {
      // More than the text before `end` holds: the text goes as a whole.
      QString kept = text;
      kept.truncate(cut.tailStart);
      kept.remove(cut.start, cut.end - cut.start);
      cursor.select(QTextCursor::Document);
      cursor.insertText(kept);
      return;
    }
    cursor.setPosition(cut.start);
    cursor.setPosition(cut.end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  };
  if (!bound)
    QObject::connect(document, &QTextDocument::contentsChange, box,
                     [keepToLimit](int position, int /*removed*/, int added) {
                       keepToLimit(position + added);
                     });
  // A text already there is cut as well.
  keepToLimit(static_cast<int>(document->toPlainText().size()));
}

}  // namespace

int TextCharacters(const QString& text) {
  int characters = 0;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (text.at(i).isHighSurrogate() && i + 1 < static_cast<int>(text.size()) &&
        text.at(i + 1).isLowSurrogate())
      ++i;
    ++characters;
  }
  return characters;
}

void SetTextLimit(QWidget* box, int limit) {
  if (!box) return;
  if (auto* edit = qobject_cast<QLineEdit*>(box)) {
    LimitLine(edit, limit);
  } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
    if (QLineEdit* line = combo->lineEdit()) LimitLine(line, limit);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
    LimitPlainText(plain, limit);
  }
}

}  // namespace vx
