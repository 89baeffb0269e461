#include "popups/owner_click.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// A mouse event at the screen point of `like`, posted to a window: it comes after the
// event being handled and after what was posted before it.
void PostMouseEvent(QWindow* window, QEvent::Type type, const QMouseEvent& like, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
  const QPointF global = like.globalPosition();
  const QPointF local = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
  auto* event = new QMouseEvent(type, local, local, global, button, buttons, like.modifiers(), like.pointingDevice());
  event->setTimestamp(like.timestamp());
  QCoreApplication::postEvent(window, event);
}

// Waits for the release of the button whose press closed a menu, at whichever window
// of the program it arrives, and hands it to the owner's window instead; then deletes
// the closed menu. It goes with the owner's window (and so does the menu).
class ReleaseForOwner : public QObject {
 public:
  ReleaseForOwner(QWidget* ownerWindow, QWidget* closedMenu, Qt::MouseButton button)
      : QObject(ownerWindow), owner_(ownerWindow), menu_(closedMenu), button_(button) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Taken where the toolkit first has it: at a window, before it picks a widget.
    const QEvent::Type type = event->type();
    if (!watched->isWindowType() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
      return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != button_) return false;
    if (type == QEvent::MouseButtonPress) {
      // The user pressed the button again (the replayed press is not spontaneous): its
      // release went to another program.
      if (event->spontaneous()) Finish();
      return false;
    }
    Finish();
    if (QWindow* window = owner_->windowHandle())
      PostMouseEvent(window, QEvent::MouseButtonRelease, *mouse, mouse->button(), mouse->buttons());
    return true;
  }

 private:
  void Finish() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (menu_) menu_->deleteLater();
    deleteLater();
  }

  QWidget* owner_;  // the parent
  QPointer<QWidget> menu_;
  Qt::MouseButton button_;
};

}  // namespace

void PassClickToOwner(QWidget* closedMenu, const QMouseEvent& press) {
  QWidget* owner = closedMenu->parentWidget();
  QWidget* window = owner != nullptr ? owner->window() : nullptr;
  if (window == nullptr || !window->isVisible() || window->windowHandle() == nullptr ||
      !window->rect().contains(window->mapFromGlobal(press.globalPosition().toPoint()))) {
    closedMenu->deleteLater();
    return;
  }
  // The window first learns where the pointer is, as its controls hover, then gets the
  // press.
  PostMouseEvent(window->windowHandle(), QEvent::MouseMove, press, Qt::NoButton, Qt::NoButton);
  PostMouseEvent(window->windowHandle(), QEvent::MouseButtonPress, press, press.button(), press.buttons());
  new ReleaseForOwner(window, closedMenu, press.button());
}
