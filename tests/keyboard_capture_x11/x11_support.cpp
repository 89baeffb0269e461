#include "x11_support.h"

#include "../app/app_fixture.h"
#include "../support/deadline.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace x11test {

using testdeadline::StretchedMs;

namespace {

// Whether an ended xdotool did what it was asked; its error goes to standard error when not.
bool Succeeded(QProcess& tool, const QStringList& args) {
  if (tool.state() != QProcess::NotRunning) {
    std::fprintf(stderr, "xdotool %s did not end\n", qPrintable(args.join(' ')));
    return false;
  }
  if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0) return true;
  std::fprintf(stderr, "xdotool %s failed (exit %d): %s\n", qPrintable(args.join(' ')), tool.exitCode(),
               tool.readAllStandardError().trimmed().constData());
  return false;
}

xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Whether the X server says there is no such window; a query that fails otherwise is no
// answer.
bool Gone(xcb_window_t window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error);
  const bool gone = !reply && error && error->error_code == XCB_WINDOW;
  std::free(reply);
  std::free(error);
  return gone;
}

bool Viewable(xcb_window_t window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

// The window and the window manager's frame around it (its ancestor that is a child of
// the root), as far as the X server has them now.
std::vector<xcb_window_t> WindowAndFrame(xcb_window_t window) {
  xcb_connection_t* connection = Connection();
  xcb_window_t top = window;
  while (connection) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
    if (!tree) break;
    const xcb_window_t parent = tree->parent;
    const bool topLevel = parent == tree->root || parent == XCB_NONE;
    std::free(tree);
    if (topLevel) break;
    top = parent;
  }
  if (top == window) return {window};
  return {window, top};
}

}  // namespace

bool Xdotool(const QStringList& args) {
  QProcess tool;
  tool.start("xdotool", args);
  tool.waitForFinished(StretchedMs(30000));
  return Succeeded(tool, args);
}

bool XdotoolWhileRunning(const QStringList& args) {
  QProcess tool;
  tool.start("xdotool", args);
  apptest::SpinUntil([&] { return tool.state() == QProcess::NotRunning; });
  return Succeeded(tool, args);
}

QStringList SearchWindows(const QStringList& criteria, int ms) {
  const QStringList args = QStringList{"search"} + criteria;
  QByteArray error;
  QElapsedTimer timer;
  timer.start();
  while (true) {
    QProcess search;
    search.start("xdotool", args);
    const bool ended = search.waitForFinished(StretchedMs(30000)) && search.exitStatus() == QProcess::NormalExit;
    const QByteArray said = search.readAllStandardError().trimmed();
    // A search that finds nothing ends with 1 and says nothing.
    if (ended && (search.exitCode() == 0 || (search.exitCode() == 1 && said.isEmpty()))) {
      const QStringList found = QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
      if (!found.isEmpty()) return found;
    } else {
      error = said.isEmpty() ? QByteArray("exit ") + QByteArray::number(search.exitCode()) : said;
    }
    if (timer.elapsed() > StretchedMs(ms)) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(20);
  }
  std::fprintf(stderr, "xdotool %s found no window in %d ms%s%s\n", qPrintable(args.join(' ')), StretchedMs(ms),
               error.isEmpty() ? "" : "; its last error: ", error.constData());
  return {};
}

bool EndProgram(QProcess& program, unsigned long window) {
  const std::vector<xcb_window_t> windows =
      window ? WindowAndFrame(static_cast<xcb_window_t>(window)) : std::vector<xcb_window_t>{};
  program.kill();
  program.waitForFinished(StretchedMs(30000));
  return apptest::SpinUntil([&] { return std::all_of(windows.begin(), windows.end(), Gone); });
}

QPoint PointerPosition() {
  QProcess tool;
  tool.start("xdotool", {"getmouselocation", "--shell"});
  if (!tool.waitForFinished(StretchedMs(30000))) return {-1, -1};
  const QString out = QString::fromLatin1(tool.readAllStandardOutput());
  const QRegularExpression x("X=(-?\\d+)"), y("Y=(-?\\d+)");
  return {x.match(out).captured(1).toInt(), y.match(out).captured(1).toInt()};
}

bool MovePointer(QPoint at) {
  // xdotool's --sync waits for a move, so none is asked for where the pointer is already.
  if (PointerPosition() == at) return true;
  return Xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

QPoint ServerPosition(const QWidget& window) {
  QProcess info;
  info.start("xwininfo", {"-id", QString::number(window.winId())});
  if (!info.waitForFinished(StretchedMs(30000))) return {};
  const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
  const QRegularExpression x("Absolute upper-left X:\\s+(-?\\d+)"), y("Absolute upper-left Y:\\s+(-?\\d+)");
  return {x.match(out).captured(1).toInt(), y.match(out).captured(1).toInt()};
}

bool WaitPlaced(const QWidget& window) {
  return apptest::SpinUntil([&] {
    return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed() &&
           ServerPosition(window) == window.geometry().topLeft();
  });
}

namespace {

// Takes the echo messages out of the stream of X events.
class EchoFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != atom) return false;
    received = client->data.data32[0];
    return true;
  }
  xcb_atom_t atom = XCB_NONE;
  quint32 received = 0;
  quint32 sent = 0;
  QWindow* target = nullptr;
};

EchoFilter* Echo(xcb_connection_t* connection) {
  // Made once and kept to the end of the process, past the application's end.
  static EchoFilter* echo = nullptr;
  if (echo) return echo;
  echo = new EchoFilter;
  const char name[] = "MC_TEST_ECHO";
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  if (reply) echo->atom = reply->atom;
  std::free(reply);
  echo->target = new QWindow;
  echo->target->create();
  qApp->installNativeEventFilter(echo);
  return echo;
}

}  // namespace

bool HandleEventsSoFar() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return false;
  xcb_connection_t* connection = x11->connection();
  EchoFilter* echo = Echo(connection);
  if (echo->atom == XCB_NONE) return false;
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(echo->target->winId());
  message.type = echo->atom;
  message.data.data32[0] = ++echo->sent;
  xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  if (!apptest::SpinUntil([&] { return echo->received == echo->sent; })) return false;
  // What those events posted in turn.
  QCoreApplication::processEvents();
  return true;
}

OtherWindow::OtherWindow() {
  // Line-buffered, so that each event it reports can be read at once.
  process_.start("stdbuf", {"-oL", "xev", "-event", "keyboard", "-event", "focus", "-name", "other-program"});
  // Its first line names its window: "Outer window is 0x..., inner window is 0x...".
  const QRegularExpression outer("Outer window is 0x([0-9a-fA-F]+)");
  unsigned long window = 0;
  apptest::SpinUntil([&] {
    Read();
    window = outer.match(QString::fromLatin1(output_)).captured(1).toULong(nullptr, 16);
    return window != 0 || process_.state() == QProcess::NotRunning;
  }, 30000);
  // Once the window manager has put it on the screen.
  if (window && apptest::SpinUntil([&] { return Viewable(static_cast<xcb_window_t>(window)); }, 30000))
    id_ = QString::number(window);
  else
    std::fprintf(stderr, "xev's window did not show: %s\n", process_.readAllStandardError().trimmed().constData());
}

OtherWindow::~OtherWindow() {
  EXPECT_TRUE(EndProgram(process_, id_.toULong())) << "xev's window stays after its end";
}

bool OtherWindow::Focus() { return Xdotool({"windowfocus", "--sync", id_}); }

void OtherWindow::Read() {
  QCoreApplication::processEvents();
  process_.waitForReadyRead(100);
  output_ += process_.readAllStandardOutput();
}

int OtherWindow::KeyPresses() {
  Read();
  return static_cast<int>(output_.count("KeyPress event"));
}

bool OtherWindow::KeyboardTakenAway() {
  Read();
  const qsizetype in = output_.lastIndexOf("FocusIn event"), out = output_.lastIndexOf("FocusOut event");
  const qsizetype last = std::max(in, out);
  if (last < 0) return false;
  const QByteArray event = output_.mid(last, output_.indexOf("\n\n", last) - last);
  return event.contains(last == in ? "NotifyWhileGrabbed" : "NotifyGrab");
}

KeyboardHolder::KeyboardHolder() {
  process_.start(QCoreApplication::applicationFilePath(), {kHoldKeyboardSwitch});
  // "holding <its window>"
  QByteArray said;
  apptest::SpinUntil([&] {
    process_.waitForReadyRead(100);
    said += process_.readAllStandardOutput();
    return said.contains('\n') || process_.state() == QProcess::NotRunning;
  }, 30000);
  const QList<QByteArray> words = said.trimmed().split(' ');
  holding_ = words.value(0) == "holding";
  window_ = words.value(1).toULong();
}

KeyboardHolder::~KeyboardHolder() {
  EXPECT_TRUE(EndProgram(process_, window_)) << "the keyboard holder's window stays after its end";
}

int HoldKeyboard(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("keyboard-holder");
  window.resize(100, 100);
  window.show();
  if (!apptest::SpinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); })) return 1;
  bool grabbed = false;
  apptest::SpinUntil([&] { return grabbed = window.windowHandle()->setKeyboardGrabEnabled(true); });
  if (!grabbed) return 1;
  std::printf("holding %lu\n", static_cast<unsigned long>(window.winId()));
  std::fflush(stdout);
  return app.exec();
}

}  // namespace x11test
