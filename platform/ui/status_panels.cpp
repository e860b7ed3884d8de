/*
 * Treats the labels of a status bar that carry a width property as its panels. The property both
 * marks a label as a panel and stores its width. Each lookup by index scans the bar's children
 * again, so the order is always the current one.
 */
#include "platform/ui/status_panels.h"

#include <QLabel>
#include <QStatusBar>
#include <QVariant>
#include <vector>

namespace vx {
namespace {

constexpr char kPanelWidthProperty[] = "vxStatusPanelWidth";

// The bar's panels in the order they were appended (children keep the order
// in which they were given their parent).
std::vector<QLabel*> Panels(const QStatusBar* bar) {
  std::vector<QLabel*> panels;
  if (!bar) return panels;
  for (QObject* child : bar->children()) {
    auto* label = qobject_cast<QLabel*>(child);
    // Other children of the bar, such as widgets added without this property, are skipped and
    // never counted.
    if (label && label->property(kPanelWidthProperty).isValid()) panels.push_back(label);
  }
  return panels;
}

QLabel* PanelAt(const QStatusBar* bar, int index) {
  const std::vector<QLabel*> panels = Panels(bar);
  // A null bar or a negative or too large index gives nullptr, which the public functions turn
  // into "", 0 or nothing done.
  if (index < 0 || index >= static_cast<int>(panels.size())) return nullptr;
  return panels[static_cast<size_t>(index)];
}

void ApplyWidth(QLabel* panel, int width) {
  // The width is stored even when negative, so StatusPanelWidth reports -1 for a stretching panel.
  panel->setProperty(kPanelWidthProperty, width);
  if (width >= 0) {
    panel->setFixedWidth(width);
  } else {
    // Going to -1 lifts a fixed width by restoring the whole range of sizes.
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

}  // namespace

int StatusPanelCount(const QStatusBar* bar) { return static_cast<int>(Panels(bar).size()); }

std::string StatusPanelText(const QStatusBar* bar, int index) {
  QLabel* panel = PanelAt(bar, index);
  return panel ? panel->text().toStdString() : std::string();
}

int StatusPanelWidth(const QStatusBar* bar, int index) {
  QLabel* panel = PanelAt(bar, index);
  return panel ? panel->property(kPanelWidthProperty).toInt() : 0;
}

void AppendStatusPanel(QStatusBar* bar, const std::string& text, int width) {
  if (!bar) return;
  auto* panel = new QLabel(QString::fromStdString(text), bar);
  ApplyWidth(panel, width);
  // A panel of width -1 stretches over the rest of the bar.
  bar->addWidget(panel, width < 0 ? 1 : 0);
}

void SetStatusPanelWidth(QStatusBar* bar, int index, int width) {
  if (QLabel* panel = PanelAt(bar, index)) ApplyWidth(panel, width);
}

void RemoveStatusPanel(QStatusBar* bar, int index) {
  if (QLabel* panel = PanelAt(bar, index)) {
    bar->removeWidget(panel);
    // Deleting the label also takes it out of the bar's children, so each later panel moves down
    // one index.
    delete panel;
  }
}

}  // namespace vx
