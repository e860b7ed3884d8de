#include "desktop/main_window_layout.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/ui/form_loader.h"
#include "platform/ui/status_panels.h"

namespace vx {
namespace {

// What a value of a component follows: nothing (it keeps its value), the
// extra width, the extra height, three quarters or a quarter of the extra
// height, or half of the extra width.
enum class Term { Keep, Dx, Dy, ThreeQuartersDy, QuarterDy, HalfDx };

struct Value {
  Term term = Term::Keep;
  int constant = 0;
};

struct Rule {
  const char* component;
  Value left, top, width, height;
};

constexpr Value K{};
constexpr Value Dx(int c) { return {Term::Dx, c}; }
constexpr Value Dy(int c) { return {Term::Dy, c}; }
constexpr Value Dy34(int c) { return {Term::ThreeQuartersDy, c}; }
constexpr Value Dy14(int c) { return {Term::QuarterDy, c}; }
constexpr Value HalfDx(int c) { return {Term::HalfDx, c}; }

// The top bars and the console follow the width; the left panel and the
// console follow the height. In the collaboration page the tree takes three
// quarters of the extra height and the reminder box below it moves down by
// them and grows by the last quarter; on the home page the platform box and
// the module-and-report box share the extra height three to one and the two
// lists share the extra width half and half.
constexpr Rule kRules[] = {
    {"宽顶横条", K, K, Dx(776), K},
    {"细顶横条", K, K, Dx(776), K},
    {"主细分界_外形框", K, K, Dx(776), K},
    {"主_公司主页_标签", Dx(640), K, K, K},
    {"主_帮助_标签", Dx(705), K, K, K},
    {"选择夹_外形框1", K, K, K, Dy(414)},
    {"选择夹1", K, K, K, Dy(411)},
    {"图片框3", K, K, K, Dy(414)},
    {"图片框5", K, K, K, Dy(414)},
    {"图片框6", K, K, K, Dy(414)},
    {"业务_树型框", K, K, K, Dy(411)},
    {"管理_树型框", K, K, K, Dy(411)},
    {"图片框4", K, Dy34(233), K, Dy14(178)},
    {"协作_树型框", K, K, K, Dy34(226)},
    {"提醒_超级框", K, K, K, Dy14(131)},
    {"欢迎用户_标签", Dx(226), K, K, K},
    {"下_超级按钮", Dx(706), K, K, K},
    {"右_超级按钮", Dx(738), K, K, K},
    {"工作台_超级按钮", Dx(450), K, K, K},
    {"平台信息_外形框", K, K, Dx(546), Dy34(226)},
    {"模块报表_图片框", K, Dy34(258), Dx(546), Dy14(185)},
    {"模块_图片框", K, K, HalfDx(269), K},
    {"模块设置_超级按钮", HalfDx(217), K, K, K},
    {"模块_超级框", K, K, HalfDx(268), Dy14(160)},
    {"报表_图片框", HalfDx(275), K, HalfDx(269), K},
    {"报表刷新_超级按钮", HalfDx(216), K, K, K},
    {"报表_超级框", HalfDx(275), K, HalfDx(268), Dy14(160)},
    {"选择夹2", K, K, Dx(550), Dy(438)},
    {"主_返回_超级按钮", Dx(672), Dy(466), K, K},
    // The hidden status bar; its top is where it docks (DockedStatusBarTop).
    {"状态条1", K, K, Dx(780), K},
};

// Rounded down, also for a negative numerator (a window smaller than the
// design size before its minimum applies).
int FloorDiv(int numerator, int denominator) {
  int quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return quotient;
}

int Evaluate(Value value, int dx, int dy, int current) {
  switch (value.term) {
    case Term::Keep: return current;
    case Term::Dx: return dx + value.constant;
    case Term::Dy: return dy + value.constant;
    case Term::ThreeQuartersDy: return FloorDiv(3 * dy, 4) + value.constant;
    case Term::QuarterDy: return FloorDiv(dy, 4) + value.constant;
    case Term::HalfDx: return FloorDiv(dx, 2) + value.constant;
  }
  return current;
}

const Rule* FindRule(const std::string& component) {
  static const std::unordered_map<std::string, const Rule*> index = [] {
    std::unordered_map<std::string, const Rule*> map;
    for (const Rule& rule : kRules) map.emplace(rule.component, &rule);
    return map;
  }();
  const auto it = index.find(component);
  return it == index.end() ? nullptr : it->second;
}

ComponentRect RectOf(const QWidget* widget) {
  return {widget->x(), widget->y(), widget->width(), widget->height()};
}

void Place(QWidget* widget, const ComponentRect& rect) {
  if (RectOf(widget) != rect) widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
}

constexpr const char* kStatusLabels[] = {"状态标签1", "状态标签2", "状态标签3", "状态标签4"};

// After the components: equal panel widths, the status line under the
// bar's top, and the labels after the panels.
void LayOutStatusLine(QMainWindow* window, int dx, const ComponentRect& bar) {
  auto* statusBar = FindComponentAs<QStatusBar>(window, "状态条1");
  const int panelCount = StatusPanelCount(statusBar);
  if (const std::optional<int> width = EqualStatusPanelWidth(dx, panelCount))
    for (int i = 0; i < panelCount; ++i) SetStatusPanelWidth(statusBar, i, *width);

  if (QWidget* line = FindComponent(window, "状态外形框1")) {
    ComponentRect rect = RectOf(line);
    rect.top = bar.top + 4;
    rect.width = bar.width;
    Place(line, rect);
  }
  if (panelCount == 0) return;

  std::vector<QLabel*> labels;
  std::vector<ComponentRect> rects;
  for (const char* name : kStatusLabels) {
    auto* label = FindComponentAs<QLabel>(window, name);
    if (!label) break;
    labels.push_back(label);
    rects.push_back(RectOf(label));
  }
  std::vector<int> widths;
  for (int i = 0; i < panelCount && i < static_cast<int>(labels.size()); ++i)
    widths.push_back(StatusPanelWidth(statusBar, i));
  rects = StatusLabelRects(std::move(rects), widths);
  for (size_t k = 0; k < widths.size(); ++k) {
    Place(labels[k], rects[k]);
    labels[k]->setText(QString::fromStdString(StatusPanelText(statusBar, static_cast<int>(k))));
  }
}

class ResizeFilter : public QObject {
 public:
  ResizeFilter(QMainWindow* window, QWidget* watched)
      : QObject(window), window_(window), watched_(watched) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == watched_ && event->type() == QEvent::Resize) LayOutMainWindow(window_);
    return false;
  }

 private:
  QMainWindow* window_;
  QWidget* watched_;
};

}  // namespace

const std::vector<std::string>& LaidOutComponents() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const Rule& rule : kRules) list.emplace_back(rule.component);
    return list;
  }();
  return names;
}

ComponentRect LaidOutRect(const std::string& component, int dx, int dy, ComponentRect current) {
  const Rule* rule = FindRule(component);
  if (!rule) return current;
  return {Evaluate(rule->left, dx, dy, current.left), Evaluate(rule->top, dx, dy, current.top),
          Evaluate(rule->width, dx, dy, current.width),
          Evaluate(rule->height, dx, dy, current.height)};
}

std::optional<int> EqualStatusPanelWidth(int dx, int panelCount) {
  if (panelCount <= 0) return std::nullopt;
  return static_cast<int>(std::floor(static_cast<double>(dx) / panelCount + 193.5));
}

std::vector<ComponentRect> StatusLabelRects(std::vector<ComponentRect> labels,
                                            const std::vector<int>& panelWidths) {
  for (size_t k = 0; k < labels.size() && k < panelWidths.size(); ++k) {
    labels[k].width = panelWidths[k];
    if (k > 0) labels[k].left = labels[k - 1].left + labels[k - 1].width;
  }
  return labels;
}

int DockedStatusBarTop(int areaHeight) { return areaHeight - kDockedStatusBarHeight; }

void LayOutMainWindow(QMainWindow* window) {
  if (!window) return;
  // The design size is the outer size: a window manager's frame counts.
  const QRect outer = window->frameGeometry();
  const int dx = outer.width() - kDesignWidth;
  const int dy = outer.height() - kDesignHeight;
  const QWidget* area = window->centralWidget();
  ComponentRect bar;
  for (const std::string& name : LaidOutComponents()) {
    QWidget* component = FindComponent(window, name);
    if (name == "状态条1") {
      // The hidden bar's own place lies outside the components' area; the
      // status line needs only where the docked bar would be.
      bar = LaidOutRect(name, dx, dy, component ? RectOf(component) : ComponentRect{});
      bar.top = DockedStatusBarTop(area ? area->height() : window->height());
      if (component) component->resize(bar.width, component->height());
      continue;
    }
    if (component) Place(component, LaidOutRect(name, dx, dy, RectOf(component)));
  }
  LayOutStatusLine(window, dx, bar);
}

void BindMainWindowLayout(QMainWindow* window) {
  if (!window) return;
  // The components' area takes its new size after the window's own size
  // event; its size event comes once that size is final (also when the menu
  // bar changes height), so the status line docks at the right edge.
  QWidget* area = window->centralWidget();
  if (!area) area = window;
  area->installEventFilter(new ResizeFilter(window, area));
}

}  // namespace vx
