// The most characters a text box takes, for the three kinds of boxes that
// hold a stored text: typed, pasted or set by code, what goes beyond the
// limit is left out and the rest stays where it was. Characters are counted
// as the columns count them, a character outside the basic plane (two
// UTF-16 units) as one, and never split.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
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

// Each kind of box at its limit, for ASCII, CJK, characters outside the basic
// plane and a mix: set by code, pasted into the middle and typed, the box
// keeps `limit` whole characters and nothing more.
TEST(TextLimit, EveryKindOfBoxCountsCharactersAsTheColumnsDo) {
  const QString a = "a", cjk = QString::fromUtf8("字"), wide = QString::fromUtf8("𠀀");
  const QString texts[] = {a.repeated(12), cjk.repeated(12), wide.repeated(12),
                           (a + wide).repeated(6), (wide + a).repeated(6)};
  constexpr int kLimit = 9;
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const QString kept = [&] {
      QString k;
      for (int i = 0, n = 0; n < kLimit; ++n) {
        const int units = text.at(i).isHighSurrogate() ? 2 : 1;
        k += text.mid(i, units);
        i += units;
      }
      return k;
    }();
    QLineEdit edit;
    QComboBox combo;
    combo.setEditable(true);
    QPlainTextEdit plain;
    auto shown = [&](QWidget* box) {
      if (box == &edit) return edit.text();
      if (box == &combo) return combo.currentText();
      return plain.toPlainText();
    };
    for (QWidget* box : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&combo),
                         static_cast<QWidget*>(&plain)}) {
      vx::SetTextLimit(box, kLimit);
      if (box == &edit) edit.setText(text);
      if (box == &combo) combo.setEditText(text);
      if (box == &plain) plain.setPlainText(text);
      EXPECT_EQ(shown(box), kept);
      EXPECT_EQ(vx::TextCharacters(shown(box)), kLimit);
      // At the limit, neither a character typed nor one pasted goes in.
      QTest::keyClicks(box, "b");
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, wide, Qt::NoModifier);
      EXPECT_EQ(shown(box), kept);
    }
    // Pasted into the middle of a shorter text: what fits, in whole characters.
    edit.setText("xy");
    edit.setCursorPosition(1);
    edit.insert(text);
    QString pasted = "x";
    for (int i = 0, n = 1; n < kLimit - 1; ++n) {
      const int units = text.at(i).isHighSurrogate() ? 2 : 1;
      pasted += text.mid(i, units);
      i += units;
    }
    EXPECT_EQ(edit.text(), pasted + "y");
    EXPECT_EQ(edit.cursorPosition(), pasted.size());
  }
}

}  // namespace
