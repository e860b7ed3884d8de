#pragma once
// Stored windows: Qt Designer forms compiled in as resources (":/forms/Name.ui")
// and built at run time. Our own control kinds are created by class name
// through a registry, so each part of the system registers the kinds it
// brings (RegisterFormWidget("VxListView", ...)) before it loads a window.
//
// Kinds registered here: VxPictureButton, VxShapeBox, VxDrawingPanel,
// VxTransparentLabel, VxDateBox, VxListView.
//
// Controls are found by object name (names may be Chinese: "按钮1") or by the
// dynamic text property "tag".
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QByteArray;

namespace vx {

using FormWidgetFactory = std::function<QWidget*(QWidget* parent)>;

// Registers (or replaces) the factory for a class name used in stored windows.
void RegisterFormWidget(const QString& className, FormWidgetFactory factory);
bool IsFormWidgetRegistered(const QString& className);

// Builds the stored window `formName` (":/forms/<formName>.ui"; a name that
// starts with ':' or '/' is taken as the path itself). Returns nullptr and
// fills `error` when the form cannot be read or built.
QWidget* LoadForm(const std::string& formName, QWidget* parent = nullptr,
                  std::string* error = nullptr);
// The same from the form's XML text.
QWidget* LoadFormFromBytes(const QByteArray& uiXml, QWidget* parent = nullptr,
                           std::string* error = nullptr);

// The control named `name` anywhere inside `window` (the window itself when
// it carries the name), or nullptr.
QWidget* FindComponent(const QWidget* window, const std::string& name);
template <class T>
T* FindComponentAs(const QWidget* window, const std::string& name) {
  return qobject_cast<T*>(FindComponent(window, name));
}

// The control's "tag" as text ("" when it has none).
std::string ComponentTagText(const QWidget* component);
// The first control (in creation order) whose tag begins with `prefix`, or nullptr.
QWidget* FindComponentByTagPrefix(const QWidget* window, const std::string& prefix);
// Every control whose tag begins with `prefix`, in creation order.
std::vector<QWidget*> FindComponentsByTagPrefix(const QWidget* window, const std::string& prefix);

}  // namespace vx
