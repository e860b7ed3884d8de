#include "desktop/workbench.h"

#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/arrow_picture.h"
#include "desktop/button_picture_cache.h"
#include "desktop/console_pages.h"
#include "desktop/module_launcher.h"
#include "desktop/module_permission.h"
#include "desktop/splash_window.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/picture_button.h"
#include "shared/local_files.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

using Picture = PictureButton::Picture;

// Ids of a page run 1NN001 to 1NN999 (arrows 2NN001 to 2NN999): no page holds
// more, and a count beyond it in a damaged row must not clone without end.
constexpr long long kMostPerPage = 999;

QString Q(const std::string& text) { return QString::fromStdString(text); }

long long WholeNumber(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 9e18) return std::numeric_limits<long long>::max();
  if (value <= -9e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

int Pixels(const std::string& text) {
  const double v = TextToNumber(text);
  if (!std::isfinite(v) || v > 1e6 || v < -1e6) return 0;
  return static_cast<int>(v);
}

// The first picture button (in creation order) whose tag starts with the
// number `id`; tags without a leading digit count for no number.
PictureButton* FindButtonByTagNumber(const QWidget* window, long long id) {
  if (!window || id <= 0) return nullptr;
  for (PictureButton* b : window->findChildren<PictureButton*>()) {
    const std::string tag = ComponentTagText(b);
    if (tag.empty() || tag[0] < '0' || tag[0] > '9') continue;
    if (ButtonTagId(tag) == id) return b;
  }
  return nullptr;
}

void SetTag(QWidget* w, const std::string& tag) { w->setProperty("tag", Q(tag)); }

void SetPictures(PictureButton* button, const ButtonPictures& p) {
  button->setPictureBytes(Picture::Normal, QByteArray::fromStdString(p.normal));
  button->setPictureBytes(Picture::Hover, QByteArray::fromStdString(p.hover));
  button->setPictureBytes(Picture::Disabled, QByteArray::fromStdString(p.disabled));
}

// The cached pictures of `id`, or else the row's own decoded, which are then
// kept in the cache for the next start.
void LoadButtonPictures(PictureButton* button, const std::string& cachePath,
                        const std::string& keyField, const std::string& id,
                        const QueryResult& row) {
  ButtonPictures pictures;
  if (FindButtonPicture(cachePath, keyField, id, pictures)) {
    SetPictures(button, pictures);
    return;
  }
  pictures.normal = HexPictureToBytes(row.text("通常图片"));
  pictures.hover = HexPictureToBytes(row.text("点燃图片"));
  pictures.disabled = HexPictureToBytes(row.text("禁止图片"));
  SetPictures(button, pictures);
  AddButtonPicture(cachePath, keyField, id, pictures);
}

void Place(QWidget* w, const QueryResult& row, const char* left, const char* top,
           const char* width, const char* height) {
  w->setGeometry(Pixels(row.text(left)), Pixels(row.text(top)), Pixels(row.text(width)),
                 Pixels(row.text(height)));
}

// Whether the count and the first and last ids of a row describe one run of
// ids: each above 0 and last - first + 1 equal to the count.
bool NumbersAgree(const std::string& count, const std::string& first, const std::string& last) {
  const double n = TextToNumber(count), a = TextToNumber(first), b = TextToNumber(last);
  return n > 1e-07 && a > 1e-07 && b > 1e-07 && CompareNumbers(b - a + 1, n) == 0;
}

// The button or arrow number i (from 1) of a run: the first itself, or a
// visible clone of it on the same picture box.
PictureButton* RunMember(PictureButton* first, long long i) {
  if (i == 1) return first;
  PictureButton* clone = ClonePictureButton(*first, first->parentWidget());
  clone->setVisible(true);
  return clone;
}

std::string RunId(const std::string& firstId, long long i) {
  if (i == 1) return firstId;
  return std::to_string(WholeNumber(TextToNumber(firstId)) + i - 1);
}

long long RunLength(double count) {
  const long long n = WholeNumber(count);
  return n > kMostPerPage ? kMostPerPage : n;
}

// Builds the run of `count` buttons from `first` on (ids firstId, firstId + 1,
// ... up to lastId): each member is given its row of `table` on the page, or
// is hidden when the table has none.
template <typename Build>
bool BuildRun(DatabaseRef& db, const std::string& table, const char* idColumn,
              PictureButton* first, double count, const std::string& page,
              const std::string& firstId, const std::string& lastId, Build build) {
  const double last = TextToNumber(lastId);
  const long long n = RunLength(count);
  for (long long i = 1; i <= n; ++i) {
    const std::string id = RunId(firstId, i);
    if (CompareNumbers(TextToNumber(id), last) > 0) break;
    PictureButton* member = RunMember(first, i);
    QueryResult row = RunQuery(db, "select * from " + table + " where [" + idColumn + "]=" +
                                       Quote(id) + " and [流程子夹]=" + Quote(page) + ";", 1);
    if (row.unreachable()) return false;
    if (!row.ok() || row.atEnd())
      member->setVisible(false);
    else
      build(member, id, row);
  }
  return true;
}

}  // namespace

long long ButtonTagId(const std::string& tag) {
  // Digits only: a title such as "E2区" right after the id must not read as
  // an exponent of it.
  long long id = 0;
  size_t pos = tag.find_first_not_of(" \t");
  if (pos == std::string::npos) return 0;
  for (; pos < tag.size() && tag[pos] >= '0' && tag[pos] <= '9'; ++pos) {
    if (id > (std::numeric_limits<long long>::max() - 9) / 10) return 0;
    id = id * 10 + (tag[pos] - '0');
  }
  return id;
}

std::string ButtonTagTitle(const std::string& tag) {
  const std::string id = std::to_string(ButtonTagId(tag));
  std::string title;
  for (size_t pos = 0; pos < tag.size();) {
    if (tag.compare(pos, id.size(), id) == 0) {
      pos += id.size();
    } else {
      title += tag[pos++];
    }
  }
  return title;
}

bool BuildWorkbench(DatabaseRef& db, QWidget* window, PictureButton* templateButton) {
  const Answer<std::string> counted = CountRecords(db, "system_button_work");
  QueryResult result = RunQuery(db, "select * from system_button_work");
  if (counted.unreachable() || result.unreachable()) return false;
  const double rows = TextToNumber(counted.value());
  bool reached = true;
  const std::string workbenchCache = WorkbenchPictureCachePath();
  const std::string flowCache = FlowPictureCachePath();
  OpenPictureCache(workbenchCache);
  OpenPictureCache(flowCache);
  if (QProgressBar* bar = SplashProgressBar())
    bar->setMaximum(static_cast<int>(std::clamp<long long>(WholeNumber(rows), 0, 1 << 30)));

  long long number = 0;
  for (result.moveFirst(); result.ok() && !result.atEnd(); result.moveNext()) {
    ++number;
    if (QProgressBar* bar = SplashProgressBar()) bar->setValue(bar->value() + 1);
    const std::string id = result.text("工作台身份证");
    const std::string title = result.text("工作台标题");
    const long long tagNumber = ButtonTagId(id);

    // The row's own button: the template for the first row, a clone after.
    PictureButton* button = nullptr;
    if (templateButton && tagNumber > 0) {
      PictureButton* made = RunMember(templateButton, number);
      SetTag(made, id + title);
      button = FindButtonByTagNumber(window, tagNumber);
    }
    if (button) {
      button->setText(Q(title));
      Place(button, result, "左边", "顶边", "宽度", "高度");
      button->setVisible(result.text("可视") == "Y");
      LoadButtonPictures(button, workbenchCache, kWorkbenchPictureKey, id, result);
      button->setToolTip(Q(result.text("提示文本")));
    }

    // Its flow page, also for a hidden button.
    const std::string page = result.text("流程子夹");
    const std::string flowCount = result.text("流程按钮总数");
    const std::string flowFirst = result.text("开始标记数");
    const std::string flowLast = result.text("结束标记数");
    if (NumbersAgree(flowCount, flowFirst, flowLast)) {
      if (PictureButton* first = FindButtonByTagNumber(window, ButtonTagId(flowFirst)))
        reached = BuildFlowButtons(db, window, result.text("流程数据表"), first, TextToNumber(flowCount), page,
                                   flowFirst, flowLast) &&
                  reached;
    }
    const std::string arrowCount = result.text("箭头总数");
    const std::string arrowFirst = result.text("箭头开始");
    const std::string arrowLast = result.text("箭头结束");
    if (NumbersAgree(arrowCount, arrowFirst, arrowLast)) {
      if (PictureButton* first = FindButtonByTagNumber(window, ButtonTagId(arrowFirst)))
        reached = BuildFlowArrows(db, result.text("箭头表"), first, TextToNumber(arrowCount), page, arrowFirst,
                                  arrowLast) &&
                  reached;
    }

    if (button) {
      QObject::connect(button, &QAbstractButton::clicked, window, [&db, window, button] {
        WorkbenchButtonClicked(db, window, button);
      });
    }
  }
  ClosePictureCache(workbenchCache);
  ClosePictureCache(flowCache);
  return reached;
}

bool BuildFlowButtons(DatabaseRef& db, QWidget* window, const std::string& flowTable,
                      PictureButton* first, double count, const std::string& page,
                      const std::string& firstId, const std::string& lastId) {
  if (!first || !IsSafeIdentifier(flowTable)) return true;
  const Answer<std::string> userRole = CurrentUserRole(&db);
  if (userRole.unreachable()) return false;
  const std::string role = userRole.value();
  const std::string login = ReadUserInfoFile();
  const std::string cache = FlowPictureCachePath();
  StepReads reads;
  return BuildRun(db, flowTable, "流程身份证", first, count, page, firstId, lastId,
           [&](PictureButton* button, const std::string& id, const QueryResult& row) {
             const std::string title = row.text("流程台标题");
             Place(button, row, "左边", "顶边", "宽度", "高度");
             button->setText(Q(title));
             SetTag(button, id + title);
             button->setVisible(row.text("可视") == "Y");
             LoadButtonPictures(button, cache, kFlowPictureKey, id, row);
             button->setToolTip(Q(row.text("提示文本")));
             // A permission that could not be read opens nothing.
             if (role != kAdministratorRole)
               button->setEnabled(reads.take(CheckModulePermission(db, login, row.text("模块名称"), role), false));
             QObject::connect(button, &QAbstractButton::clicked, window,
                              [&db, window, button] { FlowButtonClicked(db, window, button); });
           }) &&
         !reads.unreachable();
}

bool BuildFlowArrows(DatabaseRef& db, const std::string& arrowTable, PictureButton* first,
                     double count, const std::string& page, const std::string& firstId,
                     const std::string& lastId) {
  if (!first || !IsSafeIdentifier(arrowTable)) return true;
  // Arrows only show the way: never clickable, whatever the template says
  // (one without a row is hidden).
  return BuildRun(db, arrowTable, "箭头身份证", first, count, page, firstId, lastId,
           [](PictureButton* arrow, const std::string& id, const QueryResult& row) {
             arrow->setEnabled(false);
             arrow->setVisible(true);
             arrow->move(Pixels(row.text("箭头左")), Pixels(row.text("箭头顶")));
             SetTag(arrow, id);
             const QByteArray picture = QByteArray::fromStdString(ArrowPicture(row.text("方向")));
             arrow->setPictureBytes(Picture::Normal, picture);
             arrow->setPictureBytes(Picture::Disabled, picture);
           });
}

void WorkbenchButtonClicked(DatabaseRef& db, QWidget* window, const QWidget* button) {
  const std::string tag = ComponentTagText(button);
  const std::string id = std::to_string(ButtonTagId(tag));
  const Answer<std::string> page =
      SelectField(db, "system_button_work", "流程子夹",
                  "[工作台标题]=" + Quote(ButtonTagTitle(tag)) + " and [工作台身份证]=" + Quote(id));
  // The console stays as it is when the database could not be reached.
  if (page.unreachable()) return TellDatabaseUnreachable();
  // No matching row gives the home page.
  const long long number = WholeNumber(TextToNumber(page.value()));
  ShowConsolePage(window, number > 0 && number < (1 << 30) ? static_cast<int>(number) : 0);
}

void FlowButtonClicked(DatabaseRef& db, QWidget* window, const QWidget* button) {
  const std::string tag = ComponentTagText(button);
  const std::string condition = "[流程台标题]=" + Quote(ButtonTagTitle(tag)) +
                                " and [流程身份证]=" + Quote(std::to_string(ButtonTagId(tag)));
  const Answer<std::string> moduleName = SelectField(db, "system_button_modea", "模块名称", condition);
  const Answer<std::string> identityCard = SelectField(db, "system_button_modea", "模块身份证", condition);
  if (moduleName.unreachable() || identityCard.unreachable()) return TellDatabaseUnreachable();
  LaunchModule(db, moduleName.value(), identityCard.value(), static_cast<intptr_t>(window->winId()),
               ConnectionRefText(db));
}

}  // namespace vx
