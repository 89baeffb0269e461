// The X server connection of the application's windows, where the window system is X11,
// and what the server says about a window.
#pragma once

#include <QGuiApplication>
#include <QPoint>
#include <QSize>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

// Qt's own connection, or null when the program does not run on X11.
inline xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Where the server has the window on its screen and how large it is, in device pixels.
inline bool ServerGeometry(xcb_connection_t* connection, xcb_window_t id, QPoint* position, QSize* size) {
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, id);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryCookie, nullptr);
  if (geometry == nullptr) return false;
  const xcb_translate_coordinates_cookie_t cookie = xcb_translate_coordinates(connection, id, geometry->root, 0, 0);
  *size = QSize(geometry->width, geometry->height);
  std::free(geometry);
  xcb_translate_coordinates_reply_t* translated = xcb_translate_coordinates_reply(connection, cookie, nullptr);
  if (translated == nullptr) return false;
  *position = QPoint(translated->dst_x, translated->dst_y);
  std::free(translated);
  return true;
}

inline bool ServerPosition(xcb_connection_t* connection, xcb_window_t id, QPoint* position) {
  QSize size;
  return ServerGeometry(connection, id, position, &size);
}

}  // namespace platform
