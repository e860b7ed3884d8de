/*
 * Supplies the hidden holder widgets that the form loader builds for non-visual components, and
 * registers their factories under the stored type names. Each constructor hides its widget. The
 * timer passes its QTimer's timeouts on as tick and is started only through setInterval.
 */
#include "desktop/form_components.h"

#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"

namespace vx {

DatabaseComponent::DatabaseComponent(QWidget* parent) : QWidget(parent) { hide(); }

TimerComponent::TimerComponent(QWidget* parent) : QWidget(parent) {
  hide();
  connect(&timer_, &QTimer::timeout, this, &TimerComponent::tick);
}

void TimerComponent::setInterval(int milliseconds) {
  // A negative period becomes 0. The timer is stopped first, so each new period restarts the
  // count.
  interval_ = milliseconds < 0 ? 0 : milliseconds;
  timer_.stop();
  if (interval_ > 0) timer_.start(interval_);
}

ClientSocketComponent::ClientSocketComponent(QWidget* parent) : QWidget(parent) { hide(); }

void RegisterShellFormComponents() {
  RegisterFormWidget("VxDatabaseComponent", [](QWidget* p) { return new DatabaseComponent(p); });
  RegisterFormWidget("VxTimerComponent", [](QWidget* p) { return new TimerComponent(p); });
  RegisterFormWidget("VxClientSocketComponent",
                     [](QWidget* p) { return new ClientSocketComponent(p); });
  // An existing VxListView factory is kept.
  if (!IsFormWidgetRegistered("VxListView"))
    RegisterFormWidget("VxListView", [](QWidget* p) { return new ListView(p); });
}

}  // namespace vx
