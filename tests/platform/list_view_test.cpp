/*
 * Checks vx::ListView: a list loaded from a stored window gets its column titles, widths text and
 * alignments; cells can be blanked on screen while their true values stay; rows carry data numbers
 * and icon indexes; and out-of-range access is ignored. Further tests cover drawing, clearing the
 * selection when rows are replaced, showing the focus on arrival by Tab, inserting a leading
 * column, applying a font asked for again, and the icon set.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "tests/support/gui_test_app.h"

namespace {

// The widths text holds a 0 for the 业务号 column, and only the last column has an alignment.
const char* kListForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>列表窗口</class>
 <widget class="QDialog" name="列表窗口">
  <widget class="VxListView" name="已核框">
   <property name="columnWidths"><string>70,90,0,100</string></property>
   <column><property name="text"><string>收费类型</string></property></column>
   <column><property name="text"><string>收费项目名称</string></property></column>
   <column><property name="text"><string>业务号</string></property></column>
   <column>
    <property name="text"><string>金额</string></property>
    <property name="textAlignment"><set>AlignRight|AlignVCenter</set></property>
   </column>
  </widget>
 </widget>
</ui>
)";

TEST(ListView, StoredWindowGivesTitlesWidthsAndAlignments) {
  std::string error;
  std::unique_ptr<QWidget> window(vx::LoadFormFromBytes(kListForm, nullptr, &error));
  ASSERT_TRUE(window) << error;
  auto* list = vx::FindComponentAs<vx::ListView>(window.get(), "已核框");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->columnTitle(1), "收费项目名称");
  EXPECT_EQ(list->columnAlignment(3), vx::ColumnAlignment::Right);
  // A column stored without textAlignment reads as Left.
  EXPECT_EQ(list->columnAlignment(0), vx::ColumnAlignment::Left);
  // The widths text comes back exactly as stored, the 0 included.
  EXPECT_EQ(list->columnWidthsText(), "70,90,0,100");
}

TEST(ListView, KeepsTrueValuesBehindBlankedCells) {
  vx::ListView list;
  list.appendColumn("*", 20);
  list.appendColumn("收费项目", 90);
  list.appendColumn("金额", 100, vx::ColumnAlignment::Right);
  list.appendColumn("业务号", 0);
  // Without an icon set, rowIcon would have nothing to look an index up in.
  list.setIconSet(vx::ListIconSet());
  ASSERT_EQ(list.columnByTitle("金额"), 2);
  EXPECT_EQ(list.columnAlignment(2), vx::ColumnAlignment::Right);
  EXPECT_EQ(list.columnWidth(3), 0);  // a hidden design column stays hidden

  for (int i = 0; i < 3; ++i) {
    // The first argument becomes column 0's text and the second the row's icon index: row 1 reads
    // "2" and row 0 has index 24; the new row's number is returned.
    const int row = list.appendRow(std::to_string(i + 1), 24);
    list.setCell(row, 1, "床位费");
    list.setCell(row, 2, std::to_string(10 * (i + 1)) + ".00");
    list.setRowData(row, 1000 + i);
  }
  // Blanking clears only what the cell shows; trueValue still gives "10.00", "20.00" and "30.00".
  for (int row = 0; row < 3; ++row) list.blankCell(row, 2);

  EXPECT_EQ(list.rowCount(), 3);
  EXPECT_EQ(list.cellText(1, 0), "2");
  EXPECT_EQ(list.cellText(1, 2), "");
  EXPECT_EQ(list.trueValue(1, 2), "20.00");
  EXPECT_EQ(list.trueValue(1, 1), "床位费");
  EXPECT_EQ(list.rowData(2), 1002);
  EXPECT_EQ(list.rowIconIndex(0), 24);
  EXPECT_FALSE(list.rowIcon(0).isNull());
  EXPECT_EQ(list.columnWidth(2), 100);  // the column and its width stay

  // Out-of-range access reads empty and writes nothing.
  EXPECT_EQ(list.trueValue(5, 1), "");
  // Row -1 reads as data 0, and the write to row 7 adds no rows.
  EXPECT_EQ(list.rowData(-1), 0);
  list.setCell(7, 1, "x");
  EXPECT_EQ(list.rowCount(), 3);

  // clearRows removes the rows only; all four columns stay.
  list.clearRows();
  EXPECT_EQ(list.rowCount(), 0);
  EXPECT_EQ(list.columnCount(), 4);
}

// Counts dark pixels (text) inside a cell's rectangle of the rendered list.
int InkIn(vx::ListView& list, const QImage& image, int row, int column) {
  // visualRect is in viewport coordinates, while the grabbed image covers the whole list with its
  // header, so the rect is moved by the viewport's offset.
  const QRect cell = list.visualRect(list.model()->index(row, column))
                         .translated(list.viewport()->mapTo(&list, QPoint(0, 0)));
  int ink = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++ink;
  return ink;
}

TEST(ListView, DrawsRowsFromItsStoreAndBlanksOnlyTheScreen) {
  vx::ListView list;
  list.appendColumn("*", 20);
  list.appendColumn("收费项目", 90);
  list.appendColumn("金额", 100, vx::ColumnAlignment::Right);
  list.setIconSet(vx::ListIconSet());
  std::vector<vx::ListRow> rows;
  // Each row gives its cell texts, icon index 0 and data number 500 + i.
  for (int i = 1; i <= 3; ++i) rows.push_back({{std::to_string(i), "ABC", "88.00"}, 0, 500 + i, {}});
  list.appendRows(std::move(rows));
  list.blankCell(1, 2);
  list.resize(260, 120);
  const QImage image = list.grab().toImage();
  EXPECT_GT(InkIn(list, image, 0, 2), 0);
  // The blanked cell draws no ink, although the cell beside it in the same row does, and its true
  // value stays.
  EXPECT_EQ(InkIn(list, image, 1, 2), 0);
  EXPECT_GT(InkIn(list, image, 1, 1), 0);
  EXPECT_EQ(list.trueValue(1, 2), "88.00");
  EXPECT_EQ(list.rowData(2), 503);
  EXPECT_EQ(list.rowCount(), 3);
  // Activating a row reports it as for any table.
  int activated = -1;
  QObject::connect(&list, &vx::ListView::cellActivated, [&](int row, int) { activated = row; });
  list.setCurrentCell(2, 1);
  // Emitting activated directly stands in for a double-click or Enter; cellActivated relays the
  // row.
  emit list.activated(list.currentIndex());
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(list.selectedRow(), 2);
}

// Rows set in place of others: no selection, no current cell, the new texts.
TEST(ListView, RowsSetAnewClearTheSelectionAndShowTheNewTexts) {
  vx::ListView list;
  list.appendColumn("*", 20);
  list.appendColumn("收费项目", 90);
  list.resize(200, 120);
  auto rowsOf = [](int count, const std::string& text) {
    std::vector<vx::ListRow> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({{std::to_string(i), text}, 0, i, {}});
    return rows;
  };
  list.setRows(rowsOf(3, "ABC"));
  // The counts step through the same number of rows, fewer rows, the same number again and none,
  // each time after a current cell was set on the last row.
  for (int count : {3, 2, 2, 0}) {
    SCOPED_TRACE(count);
    if (list.rowCount() > 0) list.setCurrentCell(list.rowCount() - 1, 1);
    list.setRows(rowsOf(count, "WXYZ"));
    EXPECT_EQ(list.rowCount(), count);
    EXPECT_EQ(list.selectedRow(), -1);
    EXPECT_FALSE(list.currentIndex().isValid());
    EXPECT_TRUE(list.selectionModel()->selectedIndexes().isEmpty());
    for (int r = 0; r < count; ++r) EXPECT_EQ(list.trueValue(r, 1), "WXYZ");
    // Tabbing into the list makes its first row current, whichever way the
    // rows were set.
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    // A FocusIn with TabFocusReason, as if the keyboard arrived by Tab.
    QApplication::sendEvent(&list, &tab);
    EXPECT_EQ(list.currentIndex().row(), count > 0 ? 0 : -1);
  }
}

// The keyboard's arrival shows in a list without rows too (there is no row
// to make current): what it shows differs from the same list without it.
TEST(ListView, AnEmptyListReachedByTabShowsTheFocus) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* list = new vx::ListView(&window);
  list->appendColumn("收费项目", 90);
  field->setGeometry(0, 0, 200, 22);
  list->setGeometry(0, 30, 200, 100);
  window.resize(200, 140);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  // The picture without focus, kept for comparison after Tab moves the focus to the list.
  const QImage without = list->viewport()->grab().toImage();
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_NE(list->viewport()->grab().toImage(), without);
}

TEST(ListView, InsertsALeadingColumnWithoutLosingTheOthers) {
  vx::ListView list;
  list.setColumnWidthsText("70,100");
  // As a stored window creates its columns: after the widths.
  list.appendColumn("收费类型", -1);
  list.appendColumn("金额", -1);
  EXPECT_EQ(list.columnWidth(0), 70);
  EXPECT_EQ(list.columnWidth(1), 100);
  // Inserting at 0 moves the stored widths along with their columns, and the widths text follows:
  // "20,70,100".
  list.insertColumnAt(0, "*", 20);
  EXPECT_EQ(list.columnTitle(0), "*");
  EXPECT_EQ(list.columnTitle(1), "收费类型");
  EXPECT_EQ(list.columnWidth(0), 20);
  EXPECT_EQ(list.columnWidth(1), 70);
  EXPECT_EQ(list.columnWidth(2), 100);
  EXPECT_EQ(list.columnWidthsText(), "20,70,100");
}

TEST(ListView, AFontAskedForAgainIsPutBackWhereverItWasChanged) {
  vx::ListView list;
  const QFont other(QStringLiteral("Serif"), 14, QFont::Bold);
  const struct {
    const char* family;
    int points;
    bool changedBetween;
  } asks[] = {{"宋体", 9, false}, {"宋体", 9, false}, {"宋体", 9, true}, {"Sans", 11, false}, {"宋体", 9, true}};
  for (const auto& ask : asks) {
    if (ask.changedBetween) list.setFont(other);
    list.useFont(QString::fromUtf8(ask.family), ask.points);
    EXPECT_EQ(list.font(), QFont(QString::fromUtf8(ask.family), ask.points, QFont::Normal))
        << ask.family << " " << ask.points << (ask.changedBetween ? " after another font" : "");
  }
}

TEST(ListView, IconSetHasTheUsedIndexes) {
  const auto icons = vx::ListIconSet();
  // The set has exactly kListIconCount icons.
  ASSERT_EQ(static_cast<int>(icons.size()), vx::kListIconCount);
  for (int index : {0, 14, 24}) {
    const QImage image = icons[static_cast<size_t>(index)].pixmap(16, 16).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_NE(image.pixelColor(8, 8).alpha(), 0) << index;  // something is drawn in the middle
  }
  // One past the last index gives a null icon.
  EXPECT_TRUE(vx::ListIcon(vx::kListIconCount).isNull());
}

}  // namespace
