#pragma once
// One business document as the printer reads it: the row of the form's
// document table (setup_biaodan.库) whose number column holds the number,
// rendered as a one-page PDF of its fields.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

namespace vx {

struct FormDocument {
  std::string formName;
  std::string number;
  std::vector<std::pair<std::string, std::string>> fields;  // column, value; ID left out
};

// The column a form keeps its numbers in: the form name + "号", except the
// registration, whose number is the 住院号.
std::string FormNumberColumn(const std::string& formName);

// The document, or nullopt when the form has no (safe) table or no row with
// that number; unreachable when the database could not be reached.
Answer<std::optional<FormDocument>> ReadFormDocument(DatabaseRef& db, const std::string& formName,
                                                     const std::string& number);

// The file a document is printed to: <program folder>/print/<form>_<number>.pdf,
// with characters a file name cannot hold replaced by "_".
std::string FormDocumentPdfPath(const std::string& formName, const std::string& number);

// Renders the document to a PDF at `path` (the folder is made). Needs a
// running QGuiApplication; false when there is none or the file cannot be
// written.
bool RenderFormDocumentPdf(const FormDocument& document, const std::string& path);

// Prints the document of `formName` numbered `number` to its PDF file and
// tells the user where the file went (or that nothing was printed, and why)
// through the message port. 1 when printed, else 0.
int PrintFormDocument(DatabaseRef& db, const std::string& formName, const std::string& number);

}  // namespace vx
