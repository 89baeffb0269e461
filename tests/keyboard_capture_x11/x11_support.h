// Helpers of the tests that run on a real X server (tests/support/xdesktop.py starts
// one): the desktop tools that type and click, window searches that bear other windows
// coming and going, the window positions the X server has, a way to wait until this
// program has handled the input sent so far, another program's window that reports the
// keys it gets, and a program that holds the keyboard. A program a test ends is waited
// for until its window and the window manager's frame around it are gone, so that the
// next test does not meet them going.
#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

class QWidget;

namespace x11test {

// Runs xdotool with these arguments and waits for it; its error goes to standard error
// when it fails.
bool Xdotool(const QStringList& args);
// The same while this program goes on handling its events, as a running program does
// while the user clicks (a press then arrives while the button is still down).
bool XdotoolWhileRunning(const QStringList& args);

// The windows `xdotool search <criteria>` finds, once it finds one (empty past the
// deadline, with xdotool's last error on standard error). The search walks the whole
// window tree and gives up with an X error when a window goes during the walk, as
// other programs' windows do at any time: such a run means "not yet".
QStringList SearchWindows(const QStringList& criteria, int ms = 30000);

// Ends a program of the test and waits until `window` (one of its windows; 0 for none)
// and the window manager's frame around it are gone. False when they stay.
bool EndProgram(QProcess& program, unsigned long window);

// Moves the pointer there and returns once the X server has it there.
bool MovePointer(QPoint at);

// Where the X server shows a window's client area (Qt learns of a move by the window
// manager only when the move ends).
QPoint ServerPosition(const QWidget& window);
// Waits until the X server shows the window where Qt has it: the window manager has
// done with placing or moving it.
bool WaitPlaced(const QWidget& window);
// Waits until this program has handled every event the X server had for it when this
// was called (the input of an xdotool that has ended, for one): a message sent to
// itself through the server comes back behind them.
bool HandleEventsSoFar();

// Another program's window (xev) that counts the key presses it receives.
class OtherWindow {
 public:
  // Returns once the window manager has put the window on the screen.
  OtherWindow();
  ~OtherWindow();
  bool Started() const { return !id_.isEmpty(); }
  // Gives it the keyboard focus.
  bool Focus();
  // Key presses it has reported so far.
  int KeyPresses();
  // Whether, as its last focus event tells, it has the focus but a grab of another
  // window holds the keyboard.
  bool KeyboardTakenAway();

 private:
  void Read();
  QProcess process_;
  QString id_;
  QByteArray output_;
};

// A separate process of this test program that grabs the keyboard and keeps it until
// it is destroyed.
class KeyboardHolder {
 public:
  KeyboardHolder();
  ~KeyboardHolder();
  bool Holding() const { return holding_; }

 private:
  QProcess process_;
  bool holding_ = false;
  unsigned long window_ = 0;
};

// The holder's side: runs in the child process (see main).
int HoldKeyboard(int argc, char** argv);
inline constexpr const char* kHoldKeyboardSwitch = "--hold-keyboard";

}  // namespace x11test
