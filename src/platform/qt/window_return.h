// Puts a window that the program hides and shows again back where it was.
//
// A window manager takes a window that is shown again for a new one and places it by
// the position the program asks for. Most put the window itself there; some (i3) put
// their frame's corner there, as if the window had a border and a title bar, so that
// each hide and show would move the window by them. The place where the X server has
// the window when it is hidden is noted and asked for when it is shown; once it is
// mapped, the window position sync (window_position_sync.h) moves it there if the
// window manager put it elsewhere: managed by then, the window is moved as asked.
// Under Wayland only the compositor places windows and nothing is noted.
// UI thread only.
#pragma once

#include <QPoint>
#include <QtGui/qwindowdefs.h>

class QWidget;

namespace platform {

// Notes where the X server has `window` and hides it.
void HideKeepingPlace(QWidget& window);

// Called just before a hidden `window` is shown again: asks for the place noted when it
// was hidden (without one, for the place Qt has, so that the window manager does not
// place it like a new window).
void ReturnToPlaceBeforeHiding(QWidget& window);

// For the window position sync, at the mapping of native window `id`: the place, in
// device pixels, that it is to be at because it comes back from hiding; false when it
// is not coming back. Taken once.
bool TakeReturnPlace(WId id, QPoint* place);

}  // namespace platform
