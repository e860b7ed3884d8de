#pragma once
// Amount boxes: an edit box that takes only the text of an amount of a
// decimal column with `digits` digits, `places` of them after the point: an
// optional minus sign, at most digits - places digits, and a decimal point
// with at most `places` digits after it. Letters, blanks, an exponent or a
// second point cannot be typed or pasted, and neither can a digit beyond the
// column's; a text set by code is shown as it is (whoever stores it checks
// it). Any other validator of the box is replaced.
#include <QValidator>

class QWidget;

namespace vx {

class AmountValidator : public QValidator {
 public:
  AmountValidator(int digits, int places, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

 private:
  int whole_;   // digits before the point
  int places_;  // digits after it
};

// Makes `box` (an edit box, or the edit line of an editable combo box) an
// amount box; other kinds are left as they are.
void SetAmountBox(QWidget* box, int digits, int places);

}  // namespace vx
