#pragma once
// What a business window brings to the one document lifecycle: its stored
// form, number column, fields and tags, required fields with their messages,
// status rule and texts. The members start with what most windows use (the
// six buttons 按钮1..6, the common refusal and messages); a window sets what
// differs.
#include <string>
#include <utility>
#include <vector>

#include "inpatient/form_names.h"

namespace vx {

// Where the value of one column of the document row comes from.
enum class ColumnSource {
  Number,     // the document's number
  Status,     // the status the save writes
  Field,      // the text of a field (a date box as its date, year-month-day)
  LoginName,  // the signed-in login, rewritten at every save
};

struct DocumentColumn {
  std::string column;
  ColumnSource source = ColumnSource::Field;
  std::string field;  // the component, for ColumnSource::Field
};

struct RequiredField {
  RequiredField(std::string f, std::string m, std::string takesFocus = "")
      : field(std::move(f)), message(std::move(m)), focus(std::move(takesFocus)) {}
  std::string field;    // component name
  std::string message;  // shown when it is empty
  std::string focus;    // takes the focus then ("": the field itself)
};

struct DictionaryList {
  std::string combo;  // component name
  std::string kind;   // setup_sz.类型
};

// Codes of bound controls loaded when a document is opened; empty when
// last < first.
struct TagRange {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
};

struct BusinessWindowDescriptor {
  // The setup_biaodan key; handed to the picker and the printer, and the
  // title of the window's frame.
  std::string formName;
  std::string formFile;  // the stored window (":/forms/<formFile>.ui")
  // The window's class name, under which the shared picker handlers ("…",
  // "+", Enter in 住院号 or a bed field) list its controls.
  std::string windowClass;
  // Only the connection and the frame: no document, no buttons.
  bool frameOnly = false;

  // Component names of the six buttons ("" where the window has none, or
  // binds that step to a handler of its own).
  std::string newButton = "按钮2";
  std::string openButton = "按钮3";
  std::string holdButton = "按钮4";
  std::string processButton = "按钮5";
  std::string printButton = "按钮6";
  std::string closeButton = "按钮1";

  std::string numberField;    // the disabled number edit (tag 401001 + column)
  std::string numberColumn;   // the column the number is stored in
  std::string statusField;    // the disabled status list, "" for windows without one
  std::string operatorField;  // 经办人 / 操作人 set to the login at reset, "" none
  std::string terminalField;  // 机台号 set to the user's terminal at reset, "" none

  bool usesAmounts = false;  // amountDecimals := 2 at creation
  // Boxes of amounts: they take only amount text, show "0.00" at reset and
  // are rounded to the cent before a save, which refuses an amount the
  // money columns cannot hold.
  std::vector<std::string> amountFields;
  // Boxes bound to long texts (notes of any length). Every other bound text
  // box takes as many characters as a text column holds.
  std::vector<std::string> longTextFields;
  std::vector<DictionaryList> dictionaries;

  // The field that names the patient a document belongs to (住院号, or 门诊号
  // for the documents made before a registration); "" for none. A stored
  // document is never saved for another patient typed over it. Where the
  // shared handlers list it, Enter there runs the patient lookup, which at
  // creation also runs with the preset 住院号 when presetLookup is set.
  std::string patientField;
  bool presetLookup = false;
  // The field a user fills once the patient is known (the amount of a refund
  // or a collection): a window opened with a preset patient that was found
  // opens there. "" opens every window in the patient field.
  std::string fieldAfterPatient;
  // The lookup admits only a patient whose registration is processed.
  bool registrationGate = false;

  TagRange editRange, comboRange, dateRange;

  std::vector<RequiredField> required;  // in the order they are tested
  // The status that refuses a save; the refusal is before + status + after.
  std::string blockingStatus = kStatusProcessed;
  std::string refusalBefore = "您好，此业务";
  std::string refusalAfter = "，不能重复处理！谢谢！";
  // The blocking status is tested in the handler before the busy window
  // (a refusal there leaves the document in the window even when processing).
  bool statusCheckBeforeBusy = false;
  // Holding keeps the shown status instead of writing "未处理".
  bool holdKeepsShownStatus = false;

  std::vector<DocumentColumn> columns;  // the row's columns in insert order
  std::string processedMessage = "您好，数据处理完毕！谢谢！";  // after 处理
  std::string heldMessage = "您好，数据处理完毕！谢谢！";       // after 挂单
  // 打印 of a document never stored.
  std::string printRefusal = "您好，此业务未保存或未处理，不能打印！谢谢！";
};

}  // namespace vx
