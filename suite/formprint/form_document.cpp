/*
 * Reads one business document and prints it as a PDF file. ReadFormDocument finds the form's table
 * through setup_biaodan, selects the row whose number column matches and keeps every column but
 * ID. FormDocumentPdfPath names the output file, and RenderFormDocumentPdf draws a title followed
 * by one label/value row per field. PrintFormDocument chains these steps in that order and reports
 * each outcome to the user.
 */
#include "suite/formprint/form_document.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>

#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "shared/messages.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

std::string FormNumberColumn(const std::string& formName) {
  return formName == "住院登记" ? "住院号" : formName + "号";
}

Answer<std::optional<FormDocument>> ReadFormDocument(DatabaseRef& db, const std::string& formName,
                                                     const std::string& number) {
  using Document = std::optional<FormDocument>;
  // A database outage is passed on as unreachable, so callers can tell it apart from a form that
  // has no table.
  const Answer<std::string> tableRead = SelectFieldByKey(db, "setup_biaodan", "库", "表单名称", formName);
  if (tableRead.unreachable()) return Answer<Document>::Unreachable();
  const std::string& table = tableRead.value();
  const std::string column = FormNumberColumn(formName);
  // The table and column names are spliced into the SQL text, so both must pass IsSafeIdentifier.
  // An empty number gives no document without running any query.
  if (!IsSafeIdentifier(table) || !IsSafeIdentifier(column) || number.empty()) return Document();
  QueryResult r =
      RunQuery(db, "select * from " + table + " where [" + column + "]=" + Quote(number) + ";", 1);
  if (r.unreachable()) return Answer<Document>::Unreachable();
  r.moveFirst();
  // A failed query and a query with no matching row both give nullopt. Only the first row is read.
  if (!r.ok() || r.atEnd()) return Document();
  FormDocument doc{formName, number, {}};
  for (size_t i = 0; i < r.columns().size(); ++i) {
    const std::string& name = r.columns()[i];
    // Only the exact spellings "ID" and "id" are skipped; a column named "Id" is kept.
    if (name == "ID" || name == "id") continue;
    doc.fields.emplace_back(name, r.text(i));
  }
  return Document(doc);
}

std::string FormDocumentPdfPath(const std::string& formName, const std::string& number) {
  std::string name = formName + "_" + number;
  // For example, form "入/出" with number "A:1" becomes "入_出_A_1". Control characters below 0x20 are
  // replaced as well.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  if (name == "." || name == "..") name = "_";
  return ProgramFolder() + "/print/" + name + ".pdf";
}

bool RenderFormDocumentPdf(const FormDocument& document, const std::string& path) {
  // Painting text into a QPdfWriter needs a GUI application. Without one, or with a core-only
  // application, nothing is drawn.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  std::error_code ec;
  // A failure here is ignored; it shows up later when painter.begin cannot open the file.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  QPdfWriter writer(QString::fromStdString(path));
  writer.setPageSize(QPageSize(QPageSize::A4));
  // All sizes below are dots at 150 dpi, so the 120-dot margin is 0.8 inch.
  writer.setResolution(150);
  writer.setTitle(QString::fromStdString(document.formName + " " + document.number));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  const int margin = 120;
  const int width = writer.width() - 2 * margin;
  QFont title(QStringLiteral("WenQuanYi Micro Hei"), 16, QFont::Bold);
  painter.setFont(title);
  int y = margin;
  const QRect titleRect(margin, y, width, 80);
  painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::fromStdString(document.formName));
  y += 110;
  QFont body(QStringLiteral("WenQuanYi Micro Hei"), 10);
  painter.setFont(body);
  const int line = 46;
  // The column name takes the first third of the printable width and its value takes the rest.
  const int labelWidth = width / 3;
  for (const auto& [column, value] : document.fields) {
    // A new page starts when the next row's bottom would cross the bottom margin. The title is not
    // repeated on the new page.
    if (y + line > writer.height() - margin) {
      writer.newPage();
      y = margin;
    }
    painter.drawText(QRect(margin, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(column));
    painter.drawText(QRect(margin + labelWidth, y, width - labelWidth, line),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(value));
    painter.drawLine(margin, y + line, margin + width, y + line);
    y += line;
  }
  // The result of end() decides whether the print counts as written.
  return painter.end();
}

int PrintFormDocument(DatabaseRef& db, const std::string& formName, const std::string& number) {
  const Answer<std::optional<FormDocument>> read = ReadFormDocument(db, formName, number);
  // An outage gets its own notice, not the not-found message.
  if (read.unreachable()) {
    TellDatabaseUnreachable();
    return 0;
  }
  const std::optional<FormDocument>& document = read.value();
  if (!document) {
    ShowMessage("没有找到" + formName + "单据" + number + "，未打印。", 1);
    return 0;
  }
  const std::string path = FormDocumentPdfPath(formName, number);
  if (!RenderFormDocumentPdf(*document, path)) {
    ShowMessage(formName + "单据" + number + "未能打印：无法写入文件\n" + path, 2);
    return 0;
  }
  ShowMessage(formName + "单据" + number + "已打印到文件：\n" + path, 0);
  // 1 is returned only after the file has been rendered.
  return 1;
}

}  // namespace vx
