// The most characters a text box takes, for the three kinds of boxes that
// hold a stored text: typed, pasted or set by code, what goes beyond the
// limit is left out and the rest stays where it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>

#include "platform/ui/text_limit.h"
#include "tests/support/gui_test_app.h"

namespace {

QString Chars(int n, QChar c = QChar(0x5B57)) { return QString(n, c); }  // 字

TEST(TextLimit, EveryKindOfBoxTakesNoMoreThanItsLimit) {
  QLineEdit edit;
  QComboBox combo;
  combo.setEditable(true);
  QPlainTextEdit plain;
  plain.setPlainText(Chars(300));  // already there when the limit comes
  for (QWidget* box : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&combo),
                       static_cast<QWidget*>(&plain)})
    vx::SetTextLimit(box, 255);
  EXPECT_EQ(plain.toPlainText().size(), 255);

  edit.setText(Chars(300));
  combo.setEditText(Chars(300));
  plain.setPlainText(Chars(300));
  EXPECT_EQ(edit.text().size(), 255);
  EXPECT_EQ(combo.currentText().size(), 255);
  EXPECT_EQ(plain.toPlainText().size(), 255);

  // No limit of its own: a box takes long texts again.
  vx::SetTextLimit(&plain, 0);
  plain.setPlainText(Chars(300));
  EXPECT_EQ(plain.toPlainText().size(), 300);
}

TEST(TextLimit, AMultiLineBoxKeepsTheTextAroundWhatIsInserted) {
  QPlainTextEdit plain;
  vx::SetTextLimit(&plain, 10);
  plain.setPlainText("abcdefgh");
  QTextCursor cursor = plain.textCursor();
  cursor.setPosition(4);
  plain.setTextCursor(cursor);
  plain.insertPlainText("12345");  // only two more fit
  EXPECT_EQ(plain.toPlainText(), "abcd12efgh");
  plain.insertPlainText("x");
  EXPECT_EQ(plain.toPlainText(), "abcd12efgh");
  // A line break counts as one character, as the column counts it.
  plain.setPlainText("a\nb\nc\nd\ne\nf");
  EXPECT_EQ(plain.toPlainText(), "a\nb\nc\nd\ne\n");
}

}  // namespace
