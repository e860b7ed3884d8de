/*
 * Draws rounded button faces with Qt and stores them as hexadecimal text in the demo's button
 * tables. FillDemoButtonPictures first reads system_button_work to collect the flow table names
 * its rows give. It then fills system_button_work and each of those tables through FillTable. For
 * each row, FillTable draws three faces sized by the row's size columns and writes them with one
 * update.
 */
#include "tools/vxsetup/demo_button_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <set>

#include "platform/odbc/odbc_result.h"
#include "shared/number_text.h"
#include "shared/sql_text.h"

namespace vx::setup {
namespace {

enum class Look { Normal, Hover, Disabled };

// A rounded face with a soft vertical gradient; the button draws its own
// caption over it, so the picture holds no text.
std::string FacePng(int width, int height, QColor top, QColor bottom, Look look) {
  // Hover lightens both ends of the gradient by 15%. Disabled ignores the given colours and uses a
  // fixed grey gradient.
  if (look == Look::Hover) {
    top = top.lighter(115);
    bottom = bottom.lighter(115);
  } else if (look == Look::Disabled) {
    top = QColor(0xE4, 0xE4, 0xE4);
    bottom = QColor(0xC8, 0xC8, 0xC8);
  }
  QImage image(width, height, QImage::Format_ARGB32);
  // The transparent fill keeps the corners outside the rounded rectangle see-through.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setBrush(g);
  p.setPen(QPen(bottom.darker(130), 1));
  // The rectangle is inset by half a pixel so the 1-pixel pen falls on whole pixels: with width
  // 100 the edges are at 0.5 and 99.5.
  p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 8, 8);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Takes a size from text only within 8..2000, dropping any fraction in the cast. "120.7" gives
// 120, while "5" and "3000" give the fallback.
int Side(const std::string& text, int fallback) {
  const double v = TextToNumber(text);
  return v >= 8 && v <= 2000 ? static_cast<int>(v) : fallback;
}

bool FillTable(DatabaseRef& db, const std::string& table, QColor top, QColor bottom,
               std::string& error) {
  // Only rows whose normal picture is empty are chosen, so rows filled by an earlier run are
  // skipped.
  QueryResult rows = RunQuery(db, "select * from " + table + " where [通常图片]=''");
  if (rows.unreachable() || !rows.ok()) {
    error = table + ": " + rows.message();
    return false;
  }
  for (; !rows.atEnd(); rows.moveNext()) {
    // Each row falls back to 100 by 50 when its size columns hold no usable number.
    const int w = Side(rows.text("宽度"), 100), h = Side(rows.text("高度"), 50);
    // The table name goes into the SQL as it stands. The callers pass either system_button_work or
    // a name that IsSafeIdentifier accepted.
    const std::string sql =
        "update " + table + " set [通常图片]=" +
        Quote(HexPictureText(FacePng(w, h, top, bottom, Look::Normal))) + ",[点燃图片]=" +
        Quote(HexPictureText(FacePng(w, h, top, bottom, Look::Hover))) + ",[禁止图片]=" +
        Quote(HexPictureText(FacePng(w, h, top, bottom, Look::Disabled))) +
        " where [ID]=" + Quote(rows.text("ID"));
    // Stops at the first failed update, and the remaining rows of this table and of any later
    // tables stay unfilled.
    const ExecResult done = RunStatement(db, sql);
    if (!done.ok) {
      error = table + ": " + done.message;
      return false;
    }
  }
  return true;
}

}  // namespace

// Each byte becomes two digits, high nibble first: 0x3C gives "3C", so the text is twice as long
// as the byte count.
std::string HexPictureText(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

bool FillDemoButtonPictures(DatabaseRef& db, std::string& error) {
  // All of system_button_work is read for flow table names before that table's own pictures are
  // filled.
  QueryResult work = RunQuery(db, "select * from system_button_work");
  if (work.unreachable() || !work.ok()) {
    error = "system_button_work: " + work.message();
    return false;
  }
  std::set<std::string> flowTables;
  for (; !work.atEnd(); work.moveNext()) {
    const std::string table = work.text("流程数据表");
    // A name from a row is kept only if IsSafeIdentifier accepts it, because FillTable splices it
    // into SQL. The set drops duplicates, so each flow table is filled once.
    if (IsSafeIdentifier(table)) flowTables.insert(table);
  }
  // Workbench buttons in blue, flow buttons in green.
  if (!FillTable(db, "system_button_work", QColor(0xDD, 0xEB, 0xFA), QColor(0x9C, 0xC3, 0xEE),
                 error))
    return false;
  for (const std::string& table : flowTables)
    if (!FillTable(db, table, QColor(0xE6, 0xF5, 0xE1), QColor(0xA8, 0xD8, 0x9A), error))
      return false;
  return true;
}

}  // namespace vx::setup
