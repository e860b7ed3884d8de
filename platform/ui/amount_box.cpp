/*
 * Checks amount text one character at a time: an optional leading minus, then digits and at most
 * one point, which is allowed only when places is above zero. SetAmountBox hands the validator to
 * the edit line, which owns it.
 */
#include "platform/ui/amount_box.h"

#include <QComboBox>
#include <QLineEdit>

namespace vx {

AmountValidator::AmountValidator(int digits, int places, QObject* parent)
    : QValidator(parent), whole_(digits - places), places_(places) {}

QValidator::State AmountValidator::validate(QString& input, int& /*pos*/) const {
  int i = 0;
  const int n = static_cast<int>(input.size());
  if (i < n && input.at(i) == u'-') ++i;
  int whole = 0, fraction = 0;
  bool point = false;
  for (; i < n; ++i) {
    const QChar c = input.at(i);
    if (c == u'.' && !point && places_ > 0) {
      point = true;
    } else if (c >= u'0' && c <= u'9') {
      // With digits 5 and places 2, whole_ is 3, so "123.4" passes and a fourth whole digit is
      // Invalid.
      if (++(point ? fraction : whole) > (point ? places_ : whole_)) return Invalid;
    } else {
      return Invalid;
    }
  }
  // "", "-", "." and "-." lead to an amount; anything with a digit is one.
  return whole + fraction > 0 ? Acceptable : Intermediate;
}

void SetAmountBox(QWidget* box, int digits, int places) {
  QLineEdit* line = qobject_cast<QLineEdit*>(box);
  if (auto* combo = qobject_cast<QComboBox*>(box)) line = combo->lineEdit();
  if (!line) return;
  line->setValidator(new AmountValidator(digits, places, line));
}

}  // namespace vx
