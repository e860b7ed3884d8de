#include "platform/ui/window_manager.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace vx {

#if QT_CONFIG(xcb)
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The window that the given window's _NET_SUPPORTING_WM_CHECK names, or 0.
xcb_window_t CheckWindow(xcb_connection_t* c, xcb_atom_t atom, xcb_window_t of) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, of, atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) < 4)
    return 0;
  return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace
#endif

bool WindowManagerRuns() {
#if QT_CONFIG(xcb)
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
  Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return false;
  // The root names a child window that names itself while the manager runs;
  // a manager that has gone leaves a stale name behind.
  const xcb_window_t child = CheckWindow(c, atom->atom, screen->root);
  return child != 0 && CheckWindow(c, atom->atom, child) == child;
#else
  return false;
#endif
}

}  // namespace vx
