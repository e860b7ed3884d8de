#pragma once
// A date box that can also hold no date at all. Empty, it shows nothing and
// its text is ""; choosing or typing a date fills it again. It keeps a full
// date and time even when it shows only the date, so a stored date-time reads
// back unchanged. It is one stop of its window's Tab order: Tab and
// Shift+Tab leave it (the base class walks its year, month and day first);
// the arrow keys move among its parts and step them.
#include <QDateTimeEdit>

namespace vx {

class DateBox : public QDateTimeEdit {
  Q_OBJECT
  Q_PROPERTY(bool empty READ isEmpty WRITE setEmpty)

 public:
  explicit DateBox(QWidget* parent = nullptr);

  bool isEmpty() const;
  void setEmpty(bool empty = true);
  // Shown text, "" while empty (hides the base class's text()).
  QString text() const;
  // The value, or an invalid QDateTime while empty (dateTime() of an empty
  // box is the lowest date the box allows; read the value through this).
  QDateTime value() const;
  // Sets the value; an invalid one empties the box.
  void setValue(const QDateTime& value);

 protected:
  void stepBy(int steps) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The lowest value stands for "no date": it is shown as the special text.
  QDateTime emptyValue() const { return minimumDateTime(); }
};

}  // namespace vx
