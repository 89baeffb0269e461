/*
 * Keeps an owned window off the taskbar under X11 by watching its Show events. An event filter,
 * owned by the window, checks each show of that window. When the widget is a top-level with a
 * parent widget and a native id, it appends _NET_WM_STATE_SKIP_TASKBAR to the window's
 * _NET_WM_STATE, unless the state is already listed.
 */
#include "platform/qt/window_taskbar.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdlib>
#include <cstring>

#include "platform/qt/x11_connection.h"

namespace platform {
namespace {

// Asks the server synchronously, creating the atom if it is missing (only_if_exists 0); a failed
// request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Adds `state` to the _NET_WM_STATE of a window that is not mapped yet; Qt adds its own
// states to what it finds there when it maps the window.
void AddStateBeforeMapping(xcb_connection_t* connection, xcb_window_t id, const char* state) {
  const xcb_atom_t property = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t value = Atom(connection, state);
  if (property == XCB_ATOM_NONE || value == XCB_ATOM_NONE) return;
  // Reads at most 1024 32-bit units. A property of another type or format counts as not holding
  // the state.
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  bool present = false;
  if (reply != nullptr) {
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      // The value length is in bytes, so 12 bytes give 3 atoms.
      const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
      for (int i = 0; i < count && !present; ++i) present = atoms[i] == value;
    }
    std::free(reply);
  }
  // Append mode keeps the states already there.
  if (!present) xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, property, XCB_ATOM_ATOM, 32, 1, &value);
}

class OffTaskbarWhileOwned : public QObject {
 public:
  // Parented to the window, so the filter is deleted with it.
  explicit OffTaskbarWhileOwned(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

  // The show event comes once the native window exists and before it is mapped.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_ || event->type() != QEvent::Show) return false;
    xcb_connection_t* connection = X11Connection();
    if (connection != nullptr && window_.isWindow() && window_.parentWidget() != nullptr &&
        window_.internalWinId() != 0) {
      AddStateBeforeMapping(connection, static_cast<xcb_window_t>(window_.internalWinId()),
                            "_NET_WM_STATE_SKIP_TASKBAR");
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

// Calling this twice installs two filters, but the presence check keeps the state from being
// appended twice.
void KeepOffTaskbarWhileOwned(QWidget& window) { new OffTaskbarWhileOwned(window); }

}  // namespace platform
