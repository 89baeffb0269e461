#include "platform/qt/window_return.h"

#include <QHash>
#include <QPointF>
#include <QWidget>
#include <QWindow>

#include "platform/qt/x11_connection.h"

namespace platform {
namespace {

struct NotedPlace {
  QPoint place;          // device pixels, as the X server has it
  bool showing = false;  // shown again: the mapping to come is the return
};

QHash<WId, NotedPlace>& NotedPlaces() {
  static QHash<WId, NotedPlace> places;
  return places;
}

}  // namespace

void HideKeepingPlace(QWidget& window) {
  xcb_connection_t* connection = X11Connection();
  QWindow* handle = window.windowHandle();
  if (connection != nullptr && handle != nullptr && window.isVisible()) {
    const WId id = handle->winId();
    QPoint place;
    if (ServerPosition(connection, static_cast<xcb_window_t>(id), &place)) {
      NotedPlaces().insert(id, NotedPlace{place});
    } else {
      NotedPlaces().remove(id);
    }
  }
  window.hide();
}

void ReturnToPlaceBeforeHiding(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (handle == nullptr || window.isVisible()) return;
  const auto found = NotedPlaces().find(handle->winId());
  if (found == NotedPlaces().end()) {
    // A widget's move to where Qt already has it asks the window manager for nothing;
    // the window's own does.
    handle->setPosition(handle->position());
    return;
  }
  found->showing = true;
  const QPointF logical = QPointF(found->place) / handle->devicePixelRatio();
  handle->setPosition(logical.toPoint());
}

bool TakeReturnPlace(WId id, QPoint* place) {
  const auto found = NotedPlaces().find(id);
  if (found == NotedPlaces().end() || !found->showing) return false;
  *place = found->place;
  NotedPlaces().erase(found);
  return true;
}

}  // namespace platform
