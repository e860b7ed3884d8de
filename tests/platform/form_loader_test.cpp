/*
 * Loads stored window descriptions, held as XML strings, through LoadFormFromBytes and LoadForm,
 * then looks components up by name, by kind or by tag prefix and checks the properties the loader
 * gave them. RegisterFormWidget adds a factory for an extra class name, and that must happen
 * before a form naming it is loaded. The DateBox tests cover its empty state, the values it keeps
 * and how the keyboard moves through it. The PictureButton tests cover the picture chosen for each
 * state, pictures that are decoded only when first needed, and copying a button with
 * ClonePictureButton.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <QTest>

#include "platform/ui/date_box.h"
#include "platform/ui/drawing_panel.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/shape_box.h"
#include "platform/ui/tab_widget.h"
#include "platform/ui/transparent_label.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace vx {
namespace {

// A window with every kind of our own, nested as stored windows nest them,
// with Chinese names and text tags.
const char* kKindsForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>测试窗口</class>
 <widget class="QDialog" name="测试窗口">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
  <widget class="VxShapeBox" name="外形框1">
   <property name="geometry"><rect><x>2</x><y>2</y><width>396</width><height>296</height></rect></property>
   <property name="borderColor"><color><red>42</red><green>102</green><blue>201</blue></color></property>
   <property name="borderWidth"><number>2</number></property>
   <widget class="VxDrawingPanel" name="背景">
    <property name="geometry"><rect><x>1</x><y>16</y><width>390</width><height>270</height></rect></property>
    <property name="backgroundColor"><color><red>1</red><green>2</green><blue>3</blue></color></property>
    <widget class="VxPictureButton" name="超级按钮1">
     <property name="geometry"><rect><x>10</x><y>10</y><width>60</width><height>24</height></rect></property>
     <property name="text"><string>保存</string></property>
     <property name="normalPicture"><string>:/forms/images/frame_close_normal.png</string></property>
     <property name="hoverPicture"><string>:/forms/images/frame_close_hover.png</string></property>
     <property name="pressedPicture"><string>:/forms/images/frame_close_pressed.png</string></property>
     <property name="tag" stdset="0"><string>2001</string></property>
    </widget>
    <widget class="VxTransparentLabel" name="透明标签1">
     <property name="geometry"><rect><x>10</x><y>40</y><width>100</width><height>20</height></rect></property>
     <property name="text"><string>请稍候</string></property>
    </widget>
    <widget class="VxDateBox" name="收取日期">
     <property name="geometry"><rect><x>10</x><y>70</y><width>120</width><height>22</height></rect></property>
     <property name="tag" stdset="0"><string>601001收取日期</string></property>
     <property name="empty"><bool>true</bool></property>
    </widget>
    <widget class="QLineEdit" name="住院号">
     <property name="geometry"><rect><x>10</x><y>100</y><width>120</width><height>22</height></rect></property>
     <property name="tag" stdset="0"><string>401002住院号</string></property>
    </widget>
    <widget class="QLineEdit" name="病人姓名">
     <property name="tag" stdset="0"><string>401003病人姓名</string></property>
    </widget>
    <widget class="VxTestKind" name="自定义框">
     <property name="tag" stdset="0"><string>9001</string></property>
    </widget>
   </widget>
  </widget>
 </widget>
</ui>
)";

// A plain QCheckBox under a new name, registered as "VxTestKind", so the test can tell whether the
// loader built it through the registered factory.
class TestKind : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
};

TEST(FormLoader, CreatesEachOwnKindWithItsStoredProperties) {
  // The registration must come before the load, because kKindsForm names VxTestKind; the factory
  // is handed the parent widget that the loader picked.
  RegisterFormWidget("VxTestKind", [](QWidget* p) { return new TestKind(p); });
  std::string error;
  // The unique_ptr owns the top window, and Qt parenting frees every loaded child with it; on
  // failure the loader fills error, which the assertion prints.
  std::unique_ptr<QWidget> w(LoadFormFromBytes(kKindsForm, nullptr, &error));
  ASSERT_TRUE(w) << error;
  EXPECT_EQ(w->objectName(), QStringLiteral("测试窗口"));
  // The size comes from the root's stored geometry rect, 400 by 300.
  EXPECT_EQ(w->size(), QSize(400, 300));

  auto* shape = FindComponentAs<ShapeBox>(w.get(), "外形框1");
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->borderColor(), QColor(42, 102, 201));
  EXPECT_EQ(shape->borderWidth(), 2);

  auto* panel = FindComponentAs<DrawingPanel>(w.get(), "背景");
  ASSERT_TRUE(panel);
  // The panel is stored inside the shape box, so it must end up parented to it; the stored nesting
  // survives loading.
  EXPECT_EQ(panel->parentWidget(), shape);
  EXPECT_EQ(panel->backgroundColor(), QColor(1, 2, 3));

  auto* button = FindComponentAs<PictureButton>(w.get(), "超级按钮1");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->parentWidget(), panel);
  EXPECT_EQ(button->geometry(), QRect(10, 10, 60, 24));
  EXPECT_EQ(button->text(), QStringLiteral("保存"));
  // Each picture property is a resource path, and the test expects each to load as a 15 by 15
  // pixmap, which shows that all three paths were read and resolved.
  for (auto which : {PictureButton::Picture::Normal, PictureButton::Picture::Hover,
                     PictureButton::Picture::Pressed})
    EXPECT_EQ(button->picture(which).size(), QSize(15, 15)) << static_cast<int>(which);

  EXPECT_TRUE(FindComponentAs<TransparentLabel>(w.get(), "透明标签1"));
  auto* date = FindComponentAs<DateBox>(w.get(), "收取日期");
  ASSERT_TRUE(date);
  // The stored "empty" property must leave the box blank instead of showing today's date.
  EXPECT_TRUE(date->isEmpty());
  EXPECT_EQ(date->text(), QString());

  // FindComponent without a kind returns a QWidget*; the dynamic_cast shows that the registered
  // factory made the object.
  EXPECT_TRUE(dynamic_cast<TestKind*>(FindComponent(w.get(), "自定义框")));
}

// Two tab controls with the same titles: one with its headers hidden from the
// start, one showing them.
const char* kTabsForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QWidget" name="页窗口">
  <property name="geometry"><rect><x>0</x><y>0</y><width>600</width><height>300</height></rect></property>
  <widget class="VxTabWidget" name="选择夹1">
   <property name="tabBarShown"><bool>false</bool></property>
   <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>300</height></rect></property>
   <widget class="QWidget" name="页1"><attribute name="title"><string>首页面</string></attribute></widget>
   <widget class="QWidget" name="页2"><attribute name="title"><string>住院病人费用明细</string></attribute></widget>
   <widget class="QWidget" name="页3"><attribute name="title"><string>A</string></attribute></widget>
  </widget>
  <widget class="VxTabWidget" name="选择夹2">
   <property name="geometry"><rect><x>300</x><y>0</y><width>300</width><height>300</height></rect></property>
   <widget class="QWidget" name="页4"><attribute name="title"><string>首页面</string></attribute></widget>
   <widget class="QWidget" name="页5"><attribute name="title"><string>住院病人费用明细</string></attribute></widget>
   <widget class="QWidget" name="页6"><attribute name="title"><string>A</string></attribute></widget>
  </widget>
 </widget>
</ui>
)";

TEST(FormLoader, TabHeadersHiddenFromTheStartAreMeasuredOnceShown) {
  std::string error;
  std::unique_ptr<QWidget> w(LoadFormFromBytes(kTabsForm, nullptr, &error));
  ASSERT_TRUE(w) << error;
  auto* hidden = FindComponentAs<TabWidget>(w.get(), "选择夹1");
  auto* shown = FindComponentAs<TabWidget>(w.get(), "选择夹2");
  ASSERT_TRUE(hidden && shown);
  ASSERT_EQ(hidden->count(), 3);
  EXPECT_EQ(hidden->tabText(1), QStringLiteral("住院病人费用明细"));
  EXPECT_FALSE(hidden->tabBarShown());
  EXPECT_TRUE(shown->tabBarShown());

  // Showing the window and running the loop lets the tab widgets lay out before anything is
  // measured.
  w->show();
  QApplication::processEvents();
  EXPECT_FALSE(hidden->tabBar()->isVisible());
  const auto pageTop = [](QTabWidget* tabs) { return tabs->currentWidget()->mapTo(tabs, QPoint()).y(); };
  // With its headers hidden, a page must start higher than the shown widget's page by more than
  // half a header height, so the hidden bar gives its room back to the page.
  EXPECT_LT(pageTop(hidden), pageTop(shown) - shown->tabBar()->height() / 2);

  // Shown later, the headers take the room of their titles like any others.
  hidden->setTabBarShown(true);
  // Lets the layout run again after the headers are switched on.
  QApplication::processEvents();
  ASSERT_TRUE(hidden->tabBar()->isVisible());
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(hidden->tabBar()->tabRect(i).width(), 0) << i;
    // Each header must match the one with the same title in the always-shown widget, so its size
    // comes from its title and not from the time it was hidden.
    EXPECT_EQ(hidden->tabBar()->tabRect(i), shown->tabBar()->tabRect(i)) << i;
  }
  EXPECT_EQ(pageTop(hidden), pageTop(shown));
}

TEST(FormLoader, FindsByChineseNameAndTag) {
  // Loads with the default arguments and no error string.
  std::unique_ptr<QWidget> w(LoadFormFromBytes(kKindsForm));
  ASSERT_TRUE(w);
  // The root itself is found by its own stored name.
  EXPECT_EQ(FindComponent(w.get(), "测试窗口"), w.get());
  EXPECT_EQ(FindComponent(w.get(), "没有的框"), nullptr);
  // The name matches, but the component is not of the asked kind, so the result is null.
  EXPECT_EQ(FindComponentAs<QPushButton>(w.get(), "超级按钮1"), nullptr);  // wrong kind

  QWidget* number = FindComponent(w.get(), "住院号");
  ASSERT_TRUE(number);
  EXPECT_EQ(ComponentTagText(number), "401002住院号");
  // A component stored without a tag reads as an empty string.
  EXPECT_EQ(ComponentTagText(FindComponent(w.get(), "透明标签1")), "");
  // A number tag is read as text all the same.
  EXPECT_EQ(ComponentTagText(FindComponent(w.get(), "超级按钮1")), "2001");

  // The prefix is matched against the start of the tag text: "401002" finds the tag "401002住院号".
  EXPECT_EQ(FindComponentByTagPrefix(w.get(), "401002"), number);
  EXPECT_EQ(FindComponentByTagPrefix(w.get(), "601001"), FindComponent(w.get(), "收取日期"));
  EXPECT_EQ(FindComponentByTagPrefix(w.get(), "401009"), nullptr);
  // Both line edits have tags starting with "401", and they come back in their stored order, 住院号
  // before 病人姓名.
  auto edits = FindComponentsByTagPrefix(w.get(), "401");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0], number);
  EXPECT_EQ(edits[1], FindComponent(w.get(), "病人姓名"));
}

TEST(FormLoader, ReportsFormsThatCannotBeLoaded) {
  std::string error;
  // Looking up a form by a name with no form behind it gives null, and the error message names
  // what was asked for.
  EXPECT_EQ(LoadForm("没有这个窗口", nullptr, &error), nullptr);
  EXPECT_NE(error.find("没有这个窗口"), std::string::npos) << error;
  error.clear();
  // Truncated XML also gives null, with some message.
  EXPECT_EQ(LoadFormFromBytes("<ui><widget", nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(DateBox, EmptyStateAndValues) {
  // A new box is not empty and shows today's date in yyyy-MM-dd form.
  DateBox box;
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ(box.text(), QDate::currentDate().toString("yyyy-MM-dd"));

  box.setEmpty();
  EXPECT_TRUE(box.isEmpty());
  EXPECT_EQ(box.text(), QString());

  // A date-time keeps its time even though only the date is shown.
  const QDateTime value(QDate(2024, 3, 5), QTime(14, 7, 9));
  box.setValue(value);
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ(box.text(), QStringLiteral("2024-03-05"));
  // value() returns the whole date-time, time included, even though text() shows only the date.
  EXPECT_EQ(box.value(), value);

  // An invalid QDateTime puts the box back into the empty state.
  box.setValue(QDateTime());
  EXPECT_TRUE(box.isEmpty());
  EXPECT_FALSE(box.value().isValid());
  // Stepping out of the empty state starts from today, not from the calendar's first year.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  // Up in the empty state gives today's date and leaves the empty state.
  QApplication::sendEvent(&box, &up);
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ(box.date(), QDate::currentDate());

  // Typing a date into an empty box fills it.
  box.setEmpty();
  for (QChar c : QStringLiteral("20240506")) {
    // Key code 0 with only text, so the typed character alone drives the input; eight digits fill
    // year, month and day, and the format adds the dashes.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&box, &key);
  }
  EXPECT_EQ(box.text(), QStringLiteral("2024-05-06"));
}

// A date box is one stop of the Tab order; its parts are reached by the
// arrow keys (Ctrl with Left or Right moves a whole part) and stepped by Up
// and Down.
TEST(DateBox, IsOneTabStopWithItsPartsByTheArrowKeys) {
  std::string error;
  std::unique_ptr<QWidget> window(LoadFormFromBytes(R"(<ui version="4.0">
   <widget class="QDialog" name="窗口">
    <widget class="QLineEdit" name="门诊号"/>
    <widget class="VxDateBox" name="登记日期"/>
    <widget class="QLineEdit" name="住院号"/>
   </widget></ui>)", nullptr, &error));
  ASSERT_TRUE(window) << error;
  auto* date = FindComponentAs<DateBox>(window.get(), "登记日期");
  date->setValue(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
  window->show();
  // The window must be active for focus changes and for the keys that TypeIntoFocus sends.
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The walk starts from the first field, so each later stop is known.
  FindComponent(window.get(), "门诊号")->setFocus(Qt::TabFocusReason);

  std::string walk;
  for (int i = 0; i < 3; ++i) {
    vx::testing::TypeIntoFocus(Qt::Key_Tab);
    walk += QApplication::focusWidget()->objectName().toStdString() + " ";
  }
  // Tab visits the date box as a single stop, then 住院号, then wraps back to 门诊号.
  EXPECT_EQ(walk, "登记日期 住院号 门诊号 ");
  walk.clear();
  for (int i = 0; i < 3; ++i) {
    vx::testing::TypeIntoFocus(Qt::Key_Tab, Qt::ShiftModifier);
    walk += QApplication::focusWidget()->objectName().toStdString() + " ";
  }
  // Shift+Tab walks the same stops in reverse: from 门诊号 it wraps to 住院号, then reaches the date
  // box, then 门诊号 again.
  EXPECT_EQ(walk, "住院号 登记日期 门诊号 ");

  // In the box: the year first; Ctrl+Right to the month, Up steps it, and
  // the focus stays in the box.
  vx::testing::TypeIntoFocus(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), date);
  // Selecting the year first fixes the part that Ctrl+Right starts from.
  date->setSelectedSection(QDateTimeEdit::YearSection);
  vx::testing::TypeIntoFocus(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(date->currentSection(), QDateTimeEdit::MonthSection);
  vx::testing::TypeIntoFocus(Qt::Key_Up);
  // Up steps the month from 3 to 4 while year and day stay the same: 2026-03-05 becomes
  // 2026-04-05.
  EXPECT_EQ(date->text(), QStringLiteral("2026-04-05"));
  vx::testing::TypeIntoFocus(Qt::Key_Right, Qt::ControlModifier);
  // The day is the last part; a further Ctrl+Right stays on it instead of moving the focus out of
  // the box.
  vx::testing::TypeIntoFocus(Qt::Key_Right, Qt::ControlModifier);  // the last part: stays
  EXPECT_EQ(date->currentSection(), QDateTimeEdit::DaySection);
  vx::testing::TypeIntoFocus(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(date->currentSection(), QDateTimeEdit::MonthSection);
  EXPECT_EQ(QApplication::focusWidget(), date);
}

// Builds an 8 by 6 PNG of one solid colour in memory, so pictures can be given as bytes without
// any files.
QByteArray PngOf(QColor color) {
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(PictureButton, ShowsThePictureOfItsStateAndClones) {
  PictureButton button;
  using P = PictureButton::Picture;
  // Bytes that read as a picture are accepted with true; bytes that are no picture at all get
  // false.
  ASSERT_TRUE(button.setPictureBytes(P::Normal, PngOf(Qt::red)));
  EXPECT_FALSE(button.setPictureBytes(P::Hover, "not a picture"));
  // A picture of the right kind but damaged, found out when it is first
  // needed: the picture before stays.
  button.setPictureBytes(P::Normal, PngOf(Qt::red).left(40) + QByteArray(30, 'x'));
  // Decoding the damaged bytes fails, so picture() still gives the earlier red image.
  EXPECT_EQ(button.picture(P::Normal).toImage().pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(button.currentPicture(), P::Normal);
  // Without its own pressed picture a pressed button keeps the normal one.
  button.setDown(true);
  EXPECT_EQ(button.currentPicture(), P::Normal);
  ASSERT_TRUE(button.setPictureBytes(P::Pressed, PngOf(Qt::blue)));
  // Once a pressed picture exists, a button held down shows it.
  EXPECT_EQ(button.currentPicture(), P::Pressed);
  button.setDown(false);
  button.setCheckable(true);
  button.setChecked(true);
  // A checked button also shows the pressed picture after setDown(false).
  EXPECT_EQ(button.currentPicture(), P::Pressed);

  button.setText("流程");
  button.setToolTip("打开流程");
  button.setProperty("tag", "3001");
  button.setGeometry(5, 6, 70, 30);
  QWidget parent;
  // The clone is declared after parent, so it is deleted first and takes itself out of parent
  // before parent deletes its own children.
  std::unique_ptr<PictureButton> clone(ClonePictureButton(button, &parent));
  EXPECT_EQ(clone->parentWidget(), &parent);
  EXPECT_EQ(clone->text(), QStringLiteral("流程"));
  EXPECT_EQ(clone->toolTip(), QStringLiteral("打开流程"));
  EXPECT_EQ(ComponentTagText(clone.get()), "3001");
  EXPECT_EQ(clone->geometry(), QRect(5, 6, 70, 30));
  EXPECT_TRUE(clone->isCheckable());
  EXPECT_EQ(clone->picture(P::Pressed).toImage().pixelColor(0, 0), QColor(Qt::blue));
  // A picture the template never had stays null in the clone.
  EXPECT_TRUE(clone->picture(P::Hover).isNull());
}

TEST(PictureButton, APictureReplacedBeforeItIsNeededIsNeverRead) {
  using P = PictureButton::Picture;
  const QByteArray damaged = PngOf(Qt::red).left(40) + QByteArray(30, 'x');
  PictureButton button;
  ASSERT_TRUE(button.setPictureBytes(P::Normal, PngOf(Qt::red)));
  QWidget parent;
  std::unique_ptr<PictureButton> clone(ClonePictureButton(button, &parent));
  // PicturesRead counts decodes for all buttons; taking the count after the clone is made leaves
  // the clone's own work out.
  const unsigned long before = PictureButton::PicturesRead();
  // A clone of a template given pictures of its own, none shown yet.
  ASSERT_TRUE(clone->setPictureBytes(P::Normal, PngOf(Qt::green)));
  ASSERT_TRUE(clone->setPictureBytes(P::Normal, PngOf(Qt::blue)));
  // Setting bytes twice without showing anything decodes nothing.
  EXPECT_EQ(PictureButton::PicturesRead(), before);
  EXPECT_EQ(clone->picture(P::Normal).toImage().pixelColor(1, 1), QColor(Qt::blue));
  // The first picture() call decodes exactly once, and only the newest bytes, blue; the green ones
  // are never read.
  EXPECT_EQ(PictureButton::PicturesRead(), before + 1);
  // The clone's own pictures leave the template's red picture as it was.
  EXPECT_EQ(button.picture(P::Normal).toImage().pixelColor(1, 1), QColor(Qt::red));

  // Damaged bytes, however many, leave the newest picture before them that
  // reads; more than a few waiting are settled on the way.
  ASSERT_TRUE(clone->setPictureBytes(P::Normal, PngOf(Qt::green)));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(clone->setPictureBytes(P::Normal, damaged));
  // After green and six damaged sets, the newest readable picture before them, green, is shown.
  EXPECT_EQ(clone->picture(P::Normal).toImage().pixelColor(1, 1), QColor(Qt::green));
  // A path is read as it is: one that names no picture shows none.
  clone->setPicturePath(P::Hover, ":/no/such/picture.png");
  ASSERT_TRUE(clone->setPictureBytes(P::Hover, damaged));
  EXPECT_TRUE(clone->picture(P::Hover).isNull());
}

}  // namespace
}  // namespace vx
