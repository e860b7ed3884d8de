#include "platform/ui/form_loader.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPlainTextEdit>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <memory>

#include "platform/os/keep_loaded.h"
#include "platform/ui/date_box.h"
#include "platform/ui/drawing_panel.h"
#include "platform/ui/list_view.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/shape_box.h"
#include "platform/ui/tab_widget.h"
#include "platform/ui/transparent_label.h"

namespace vx {
namespace {

QHash<QString, FormWidgetFactory>& Registry() {
  static QHash<QString, FormWidgetFactory> registry = [] {
    QHash<QString, FormWidgetFactory> r;
    r.insert("VxPictureButton", [](QWidget* p) { return new PictureButton(p); });
    r.insert("VxShapeBox", [](QWidget* p) { return new ShapeBox(p); });
    r.insert("VxDrawingPanel", [](QWidget* p) { return new DrawingPanel(p); });
    r.insert("VxTransparentLabel", [](QWidget* p) { return new TransparentLabel(p); });
    r.insert("VxDateBox", [](QWidget* p) { return new DateBox(p); });
    r.insert("VxListView", [](QWidget* p) { return new ListView(p); });
    r.insert("VxTabWidget", [](QWidget* p) { return new TabWidget(p); });
    return r;
  }();
  return registry;
}

class FormLoader : public QUiLoader {
 public:
  FormLoader() {
    // Texts of stored windows are the system's own; nothing is translated.
    setTranslationEnabled(false);
    setLanguageChangeEnabled(false);
  }

  QWidget* createWidget(const QString& className, QWidget* parent,
                        const QString& name) override {
    auto it = Registry().constFind(className);
    if (it != Registry().constEnd()) {
      QWidget* w = (*it)(parent);
      if (w) w->setObjectName(name);
      return w;
    }
    QWidget* w = QUiLoader::createWidget(className, parent, name);
    // A multi-line box of a window is one field of its Tab order: Tab goes
    // on to the next field and Shift+Tab back, as from every other box,
    // instead of typing a tab into the text (a form's text has no use for one).
    if (auto* box = qobject_cast<QPlainTextEdit*>(w)) box->setTabChangesFocus(true);
    return w;
  }
};

// The form-loading library registers its types with Qt's core library the
// first time a form is built, and Qt keeps those records until the process
// ends. A module library that brought it into a host which does not use it
// itself would take it away again when the host frees the module, leaving
// records that point into unmapped memory; the next form built in that
// process would crash. So it stays loaded for the life of the process.
void KeepFormLoaderLoaded() {
  static bool kept = false;
  if (!kept) kept = KeepLibraryLoaded(reinterpret_cast<const void*>(&QUiLoader::staticMetaObject));
}

// A loader looks for designer plugins in the "designer" folder of every
// library path when it is made, and loads each one it finds (widgets of
// other libraries that no stored window of the system uses, costly to load):
// it is made while there are no library paths. One loader serves every load
// of this module; a load inside a load gets one of its own.
std::unique_ptr<FormLoader> MakeLoader() {
  const QStringList libraryPaths = QCoreApplication::libraryPaths();
  QCoreApplication::setLibraryPaths({});
  auto loader = std::make_unique<FormLoader>();
  QCoreApplication::setLibraryPaths(libraryPaths);
  return loader;
}

ColumnAlignment AlignmentOf(const QString& set) {
  if (set.contains(QLatin1String("AlignRight"))) return ColumnAlignment::Right;
  if (set.contains(QLatin1String("AlignHCenter")) || set.contains(QLatin1String("AlignCenter")))
    return ColumnAlignment::Center;
  return ColumnAlignment::Left;
}

// One <column> entry, read up to its end: its text and alignment.
void ReadColumn(QXmlStreamReader& xml, ListView& list) {
  QString title, property;
  ColumnAlignment alignment = ColumnAlignment::Left;
  while (xml.readNext() != QXmlStreamReader::Invalid) {
    if (xml.isEndElement() && xml.name() == QLatin1String("column")) break;
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("property")) {
      property = xml.attributes().value(QLatin1String("name")).toString();
    } else if (property == QLatin1String("text") && xml.name() == QLatin1String("string")) {
      title = xml.readElementText();
    } else if (property == QLatin1String("textAlignment") && xml.name() == QLatin1String("set")) {
      alignment = AlignmentOf(xml.readElementText());
    }
  }
  list.appendColumn(title.toStdString(), -1, alignment);
}

// Qt's loader builds the <column> entries of its own table widget only; the
// lists of a stored window get theirs here, in the order they are written.
void AddListColumns(const QByteArray& form, QWidget* window) {
  if (!form.contains("VxListView")) return;
  QXmlStreamReader xml(form);
  std::vector<ListView*> widgets;  // the list of each open <widget>, or nullptr
  while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
    if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
      ListView* list = nullptr;
      if (xml.attributes().value(QLatin1String("class")) == QLatin1String("VxListView"))
        list = FindComponentAs<ListView>(window, xml.attributes().value(QLatin1String("name")).toString().toStdString());
      widgets.push_back(list);
    } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
      if (!widgets.empty()) widgets.pop_back();
    } else if (xml.isStartElement() && xml.name() == QLatin1String("column") && !widgets.empty() &&
               widgets.back()) {
      ReadColumn(xml, *widgets.back());
    }
  }
}

QWidget* Load(const QByteArray& form, QWidget* parent, std::string* error) {
  QByteArray copy = form;
  QBuffer device(&copy);
  device.open(QIODevice::ReadOnly);
  // Widgets cannot exist without a QApplication; refuse instead of aborting.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    if (error) *error = "no application object for windows";
    return nullptr;
  }
  KeepFormLoaderLoaded();
  static std::unique_ptr<FormLoader> shared;
  static bool loading = false;
  std::unique_ptr<FormLoader> own;
  const bool outer = !loading;
  if (outer && !shared) shared = MakeLoader();
  if (!outer) own = MakeLoader();
  FormLoader* loader = outer ? shared.get() : own.get();
  loading = true;
  QWidget* w = loader->load(&device, parent);
  if (outer) loading = false;
  if (w) AddListColumns(form, w);
  if (!w && error) {
    *error = loader->errorString().toStdString();
    if (error->empty()) *error = "the form could not be built";
  }
  return w;
}

bool TagHasPrefix(const QObject* o, const QString& prefix) {
  const QVariant tag = o->property("tag");
  return tag.isValid() && tag.toString().startsWith(prefix);
}

}  // namespace

void RegisterFormWidget(const QString& className, FormWidgetFactory factory) {
  Registry().insert(className, std::move(factory));
}

bool IsFormWidgetRegistered(const QString& className) {
  return Registry().contains(className);
}

QWidget* LoadForm(const std::string& formName, QWidget* parent, std::string* error) {
  QString path = QString::fromStdString(formName);
  if (!path.startsWith(':') && !path.startsWith('/')) path = ":/forms/" + path + ".ui";
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = "cannot open the form " + path.toStdString();
    return nullptr;
  }
  return Load(file.readAll(), parent, error);
}

QWidget* LoadFormFromBytes(const QByteArray& uiXml, QWidget* parent, std::string* error) {
  return Load(uiXml, parent, error);
}

QWidget* FindComponent(const QWidget* window, const std::string& name) {
  if (!window) return nullptr;
  const QString qname = QString::fromStdString(name);
  if (window->objectName() == qname) return const_cast<QWidget*>(window);
  return window->findChild<QWidget*>(qname);
}

std::string ComponentTagText(const QWidget* component) {
  if (!component) return {};
  const QVariant tag = component->property("tag");
  return tag.isValid() ? tag.toString().toStdString() : std::string();
}

QWidget* FindComponentByTagPrefix(const QWidget* window, const std::string& prefix) {
  if (!window) return nullptr;
  const QString qprefix = QString::fromStdString(prefix);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (TagHasPrefix(w, qprefix)) return w;
  }
  return nullptr;
}

std::vector<QWidget*> FindComponentsByTagPrefix(const QWidget* window, const std::string& prefix) {
  std::vector<QWidget*> found;
  if (!window) return found;
  const QString qprefix = QString::fromStdString(prefix);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (TagHasPrefix(w, qprefix)) found.push_back(w);
  }
  return found;
}

}  // namespace vx
