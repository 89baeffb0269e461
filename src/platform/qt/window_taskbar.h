// Keeps a window that belongs to another one (a dialog over the main window) off the
// taskbar: it is reached through the window it belongs to, and a taskbar entry of its
// own would only name the program a second time. Some window managers (fluxbox) list
// every window that does not ask to be left out, transient or not. Under X11 the window
// asks with _NET_WM_STATE_SKIP_TASKBAR, set before each mapping (a window manager drops
// a window's _NET_WM_STATE when the window is hidden). Under Wayland a window with a
// parent is the parent's already, and nothing is done. UI thread only.
#pragma once

class QWidget;

namespace platform {

// From now on, whenever `window` is shown while it has an owner (a parent widget),
// it asks to be left off the taskbar.
void KeepOffTaskbarWhileOwned(QWidget& window);

}  // namespace platform
