#include "platform/ui/date_box.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace vx {

DateBox::DateBox(QWidget* parent) : QDateTimeEdit(parent) {
  setDisplayFormat("yyyy-MM-dd");
  setCalendarPopup(true);
  // A lone blank: the special text must not be empty, or it is not used.
  setSpecialValueText(QStringLiteral(" "));
  setDateTime(QDateTime::currentDateTime());
}

bool DateBox::isEmpty() const { return dateTime() == emptyValue(); }

void DateBox::setEmpty(bool empty) {
  if (empty) {
    setDateTime(emptyValue());
  } else if (isEmpty()) {
    setDateTime(QDateTime::currentDateTime());
  }
}

QString DateBox::text() const { return isEmpty() ? QString() : QDateTimeEdit::text(); }

QDateTime DateBox::value() const { return isEmpty() ? QDateTime() : dateTime(); }

void DateBox::setValue(const QDateTime& value) {
  // An invalid value (a text that is no date) leaves the box empty.
  setDateTime(value.isValid() ? value : emptyValue());
}

void DateBox::stepBy(int steps) {
  // Stepping up from "no date" would land in the first year of the calendar;
  // start from today instead.
  if (isEmpty()) {
    setDateTime(QDateTime::currentDateTime());
    return;
  }
  QDateTimeEdit::stepBy(steps);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
  if (isEmpty() && calendarWidget()) calendarWidget()->setSelectedDate(QDate::currentDate());
  QDateTimeEdit::mousePressEvent(event);
}

}  // namespace vx

namespace vx {

void DateBox::keyPressEvent(QKeyEvent* event) {
  // Ctrl with Left or Right goes to the part before or after, within the
  // box (the base class would leave it, as Tab now does).
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      (event->modifiers() & Qt::ControlModifier) && !isEmpty()) {
    const int section = currentSectionIndex() + (event->key() == Qt::Key_Right ? 1 : -1);
    if (section >= 0 && section < sectionCount()) {
      setCurrentSectionIndex(section);
      setSelectedSection(sectionAt(section));
    }
    event->accept();
    return;
  }
  // Typing into an empty box starts a date from today and overwrites its
  // first part, as if the box had held a date all along.
  if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
    setDateTime(QDateTime::currentDateTime());
    setCurrentSectionIndex(0);
    setSelectedSection(sectionAt(0));
  }
  QDateTimeEdit::keyPressEvent(event);
}

bool DateBox::focusNextPrevChild(bool next) {
  // Past QDateTimeEdit's own, which moves to the next part of the date
  // while there is one: Tab goes on to the next field at once.
  return QAbstractSpinBox::focusNextPrevChild(next);
}

}  // namespace vx
