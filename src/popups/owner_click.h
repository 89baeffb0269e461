// The click that closes a menu chain, handed on to the window the menus belong to.
//
// A press beside an open menu closes the menu and counts for the window under it as
// well, press and release, as if the menu had not been there. The toolkit gives that
// window none of the click by itself: the press went to the menu (it held the pointer),
// and the release goes to the closed menu's window, or, when the pointer was let go
// before the menu closed on the display server, is dropped as the end of a press the
// window never had. So the press is replayed on the owner's window (on its QWindow, so
// that the toolkit knows the button went down there and hands it the moves of a drag
// and the release), and the release of the same button, at whichever window of the
// program it arrives, is taken and replayed after that press: also when it came before
// the press reached the owner (a quick click).
//
//   in a menu's mousePressEvent, outside the chain:
//     root->ClosePopup();  // hidden, not deleted yet
//     PassClickToOwner(root, *event);
//
// UI thread only.
#pragma once

class QMouseEvent;
class QWidget;

// `closedMenu`: the lowest menu of the closed chain, hidden; its parent is a widget of
// the owner's window. A press that did not land on that window is not passed on. The
// menu is deleted once the release has come (at once when nothing is passed on): till
// then a release that the display server sent to one of its windows still reaches the
// program.
void PassClickToOwner(QWidget* closedMenu, const QMouseEvent& press);
