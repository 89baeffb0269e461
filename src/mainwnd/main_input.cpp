/*
 * Turns the main window's mouse events into actions on the controls, each of which is a rectangle
 * in one of four skin tables. MouseMoveAt either feeds an active slider drag or hit-tests all four
 * tables into the g_hover* indices, and RepaintHoverChange compares those indices with their
 * previous values to repaint only what changed. LButtonDownAt dispatches to the current page's
 * press function, whose result decides whether the window is dragged. LButtonUpAt runs the frame
 * buttons and ends any slider drag. Popups report back through SendMainMessage, either directly or
 * queued by PostMainMessage, and all of it works on the window stored by InstallMainInput.
 */
#include "mainwnd/main_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "device/download.h"
#include "device/settings_import.h"
#include "mainwnd/language_change.h"
#include "mainwnd/macro_page.h"
#include "mainwnd/macro_recording.h"
#include "mainwnd/main_dialog.h"
#include "mainwnd/main_shape.h"
#include "mainwnd/main_skins.h"
#include "mainwnd/page_paint.h"
#include "mainwnd/page_state.h"
#include "popups/gun_dlg.h"
#include "popups/menu_dlg.h"
#include "popups/popup_state.h"
#include "popups/shortcut_get_key.h"
#include "popups/sound_wave.h"
#include "profile/core_hooks.h"
#include "profile/dpi_levels.h"
#include "profile/macro_library.h"
#include "profile/paths.h"
#include "profile/settings.h"
#include "skin/language_texts.h"
#include "skin/ui_fonts.h"
#include "skin/warning_dlg.h"
#include "sound/sound_restore.h"

// Set by StartSliderDrag on a press and read on every move. It goes back to kDragNone on an
// accepted release, or when the pointer leaves with the left button up.
int g_sliderDragMode = kDragNone;
int g_languageMenuOpen = 0;

namespace {

// While this is empty, ConfigFileChooser falls back to DialogChoice.
FileChooser g_fileChooser;
std::function<void(const std::string&)> g_linkOpener;
// Becomes null once the window is destroyed, so every use checks it first.
QPointer<COVK_DOvaruDlg> g_inputWindow;

// The values of the previous move, one per table: a change repaints.
int g_lastHoverFrame = kNoHover;
int g_lastHoverLed = kNoHover;
int g_lastHoverAdvanced = kNoHover;
int g_lastHoverMacro = kNoHover;
bool g_tracking = false;
// The hovered controls are those from before the pointer went to a menu: the control
// that opened it keeps its look while the menu is open.
bool g_hoverKeptForMenu = false;

// The number of LED-table entries that MouseMoveAt hit-tests.
constexpr int kLedHitEntries = 71;

// These clamp the shared atomics into array-index range before they are used as indices; for
// example, a profile of 7 with kProfileCount 4 becomes 3.
int KeyCount() { return std::clamp(g_keyCount.load(), 0, kButtonCount); }
int Profile() { return std::clamp(g_currentProfile.load(), 0, kProfileCount - 1); }
int DpiLevel() { return std::clamp(g_dpiLevel.load(), 0, kDpiLevelCount - 1); }
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }
template <typename... T>
bool OneOf(int v, T... values) {
  // A fold expression: OneOf(e, 7, 8, 9) is true when e equals any of 7, 8 or 9.
  return ((v == values) || ...);
}

// Both repaint helpers do nothing when there is no window.
void RepaintPage() {
  if (g_inputWindow) g_inputWindow->Repaint(RepaintArea::MacroRegionOnPage);
}
void RepaintWhole() {
  if (g_inputWindow) g_inputWindow->Repaint(RepaintArea::Whole);
}

// An entry's rectangle of the frame table (or another) in screen coordinates.
QRect ScreenRect(const SkinRect& r) {
  // Only the corner is mapped to the screen; the size stays the same. Without a window, the
  // rectangle comes back in window coordinates.
  QPoint topLeft(r.x, r.y);
  if (g_inputWindow) topLeft = g_inputWindow->mapToGlobal(topLeft);
  return QRect(topLeft, QSize(r.width, r.height));
}

void RememberMainRect() {
  if (g_inputWindow) g_mainRect = g_inputWindow->frameGeometry();
}

// The default FileChooser. A cancelled dialog yields an empty string, which becomes nullopt.
std::optional<std::string> DialogChoice(const FileDialogRequest& request) {
  const QString filter = QString::fromStdString(FileDialogFilter(request.filter));
  const QString folder = QString::fromStdString(request.startFolder);
  QString chosen;
  if (request.save) {
    // Saving needs a dialog object so it can set the default suffix and the overwrite option;
    // opening uses the static read-only dialog.
    QFileDialog dialog(g_inputWindow, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
  } else {
    chosen = QFileDialog::getOpenFileName(g_inputWindow, QString(), folder, filter, nullptr, QFileDialog::ReadOnly);
  }
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// ---- Page actions of a press ------------------------------------------------------------

void StartSliderDrag(int mode, QPoint point) {
  // The value at the press point is stored at once, so a click with no move still sets the slider.
  g_sliderDragMode = mode;
  const SliderSpec spec = SliderOf(mode);
  if (spec.rect) StoreSliderValue(mode, SliderValueFromOffset(point.x(), point.y(), *spec.rect, spec.count));
}

void OpenButtonFunctionMenu(int entry) {
  // Button entries run from 20 to 19+keys, so entry - 20 is the button index. A refusal shows
  // warning 7 and sets none of the popup flags.
  g_selectedButtonItem = entry;
  if (!ButtonMenuAllowed(entry - 20)) {
    ShowTipWarning(7);
    return;
  }
  g_popupShown = 1;
  g_menuKind = kMenuKindButtonFunction;
  g_menuOpen = 1;
  const int height = CMenuDlg::GeometryFor(MenuKindButtonFunction).height;
  const QRect onScreen = ScreenRect(g_mainRects[static_cast<std::size_t>(entry)]);
  // This default lets the menu fit below the entry when no screen is found.
  int screenHeight = onScreen.bottom() + 1 + height;
  if (QScreen* screen = g_inputWindow && g_inputWindow->screen() ? g_inputWindow->screen() : QGuiApplication::primaryScreen())
    screenHeight = screen->geometry().height();
  OpenMainPopupMenu(kMenuKindButtonFunction, PlaceButtonMenu(onScreen, height, screenHeight), nullptr);
}

// Returns true when the press drags the window.
bool MainPagePress() {
  // Frame entries 7 to 9 switch to pages 1 to 3. Entries that are hit but have no action return
  // false, so only a press on nothing (kNoHover) drags the window.
  const int e = g_hoverFrame;
  const int keys = KeyCount();
  if (OneOf(e, 7, 8, 9)) {
    SwitchPage(e - 6);
  } else if (keys > 0 && In(e, 50, 49 + keys)) {
  } else if (keys > 0 && In(e, 20, 19 + keys)) {
    OpenButtonFunctionMenu(e);
  } else if (e == 31) {
    g_wheelStatus = 0;
  } else if (e == 32) {
    g_wheelStatus = 1;
  } else if (e == 45) {
  } else if (e == 46) {
    if (g_modeLight.load() == 1) {
      ShowTipWarning(31);
    } else {
      OpenSoundWaveWindow(g_inputWindow, MainWindowMessages());
    }
  } else if (In(e, 47, 52)) {
    ToggleDpiLevelEnable(e - 47);
  } else if (e == kNoHover) {
    return true;
  }
  return false;
}

bool AdvancedPagePress(QPoint point) {
  const int f = g_hoverFrame;
  const int e = g_hoverAdvanced;
  // Frame entries 6, 8 and 9 switch to pages 0, 2 and 3. The press drags only when neither the
  // frame table nor the advanced table is hit.
  if (OneOf(f, 6, 8, 9)) {
    SwitchPage(f - 6);
  } else if (In(e, 47, 52)) {
    ToggleDpiLevelEnable(e - 47);
  } else if (In(e, 60, 65)) {
    // Taken under the lock that guards the worker's tables. A level is selected only if it is
    // enabled.
    std::lock_guard tables(WorkerTablesLock());
    if (g_dpiSetEnable[static_cast<std::size_t>(e - 60)] != 0) g_dpiLevel = e - 60;
  } else if (In(e, 77, 83)) {
    PickDpiColor(e);
  } else if (e == 66) {
    StartSliderDrag(kDragDpiValue, point);
  } else if (e == 1) {
    StartSliderDrag(kDragPointerSpeed, point);
  } else if (e == 18) {
    StartSliderDrag(kDragWheelSpeed, point);
  } else if (e == 31) {
    StartSliderDrag(kDragFireTime, point);
  } else if (In(e, 34, 37)) {
    // Every entry from 34 to 37 sets the same speed and rate code.
    g_usbSpeed = 0;
    g_usbRateCode = 7;
  } else if (e == kNoHover && f == kNoHover) {
    return true;
  }
  return false;
}

bool LedPagePress(QPoint point) {
  const int f = g_hoverFrame;
  const int e = g_hoverLed;
  // Frame entries 6 to 8 switch to pages 0 to 2.
  if (OneOf(f, 6, 7, 8)) {
    SwitchPage(f - 6);
    return false;
  }
  // While g_modeLight is 1, only entry 17 acts (it clears the flag); a press on nothing still
  // drags.
  if (g_modeLight.load() == 1) {
    if (e == 17) g_modeLight = 0;
    return e == kNoHover && f == kNoHover;
  }
  const int effect = g_ledType.load();
  const int keys = KeyCount();
  // Most controls act only for certain effect codes in g_ledType; with any other code the press
  // falls through and does nothing.
  if (In(e, 0, 6) && OneOf(effect, 1, 3, 4, 5)) {
    if (g_ledUserColerEn.load() != 0 && g_cycColorEnable[static_cast<std::size_t>(e)] != 0) PickUserLedColor(e);
  } else if (In(e, 7, 13) && OneOf(effect, 1, 3, 4, 5)) {
    ToggleCycleColor(e - 7);
  } else if (e == 35) {
    g_popupShown = 1;
    const QRect r = ScreenRect(g_ledRects[35]);
    // The effect menu opens directly below entry 35, as wide as it and 405 high.
    OpenMainPopupMenu(kMenuKindLedEffect, QRect(r.left(), r.top() + r.height(), r.width(), 405), nullptr);
  } else if (e == 41 && !OneOf(effect, 2, 9, 12, 13)) {
    StartSliderDrag(kDragLedSpeed, point);
  } else if (e == 14) {
  } else if (e == 45 && OneOf(effect, 3, 4, 5, 7)) {
    g_ledSymmetry = g_ledSymmetry.load() == 0 ? 1 : 0;
  } else if (e == 47 && OneOf(effect, 3, 4, 5, 7, 10)) {
    g_ledDirection = 0;
  } else if (e == 48 && OneOf(effect, 3, 4, 5, 7, 10)) {
    g_ledDirection = 1;
  } else if (e == 49 && OneOf(effect, 3, 4, 5)) {
    g_ledDirection = 2;
  } else if (e == 50 && effect == 3) {
    g_ledDirection = 3;
  } else if (e == 40 && OneOf(effect, 2, 3, 4, 5)) {
    StartSliderDrag(kDragLedBright, point);
  } else if (keys > 0 && In(e, 51, 50 + keys)) {
    // Flips the reaction flag of button e - 51 in the current profile only.
    int& react = g_ledReactEnable[static_cast<std::size_t>(Profile())][static_cast<std::size_t>(e - 51)];
    react = react == 0 ? 1 : 0;
  } else if (keys > 0 && In(e, 61, 60 + keys) && effect == 12) {
    const QRect r = ScreenRect(g_ledRects[static_cast<std::size_t>(e)]);
    OpenMainPopupMenu(kMenuKindKeyReaction, QRect(r.left() - 3, r.top() + r.height(), r.width() + 1, 300), nullptr,
                      KeyReactionButton(e));
  } else if (e == 19) {
    g_modeLight = 1;
  } else if (e == kNoHover && f == kNoHover) {
    return true;
  }
  return false;
}

bool MacroPagePress() {
  const int f = g_hoverFrame;
  // Frame entries 6, 7 and 9 switch to pages 0, 1 and 3.
  if (OneOf(f, 6, 7, 9)) {
    SwitchPage(f - 6);
    return false;
  }
  // Runs on every press that stays on the macro page, before the entry is acted on.
  BeforeMacroEntry();
  switch (g_hoverMacro) {
    case 4: ToggleRecording(); break;
    case 5: OpenInsertMenu(); break;
    case 6:
    case 7:
    case 8:
      SetMacroPlayMode(g_hoverMacro);
      break;
    case 13: RunGunDialog(g_inputWindow); break;
    case 15: g_softHardMac = g_softHardMac.load() == 0 ? 1 : 0; break;
    case kNoHover: return f == kNoHover;
    default: break;
  }
  return false;
}

// During recording only the minimise and close buttons, the record button and a press
// outside every control do anything.
bool RecordingRefuses() {
  // Returns true only while recording and the press is on something other than frame 0, frame 1,
  // macro entry 4 (with no frame entry hit), or nothing at all.
  if (g_recording.load() == 0) return false;
  if (g_hoverFrame == 0 || g_hoverFrame == 1) return false;
  if (g_hoverMacro == 4 && g_hoverFrame == kNoHover) return false;
  if (g_hoverFrame == kNoHover && g_hoverMacro == kNoHover) return false;
  return true;
}

// Once the menu that took the pointer closes, what the window kept for it goes.
class ForgetKeptHoverOnClose : public QObject {
 public:
  using QObject::QObject;
  // Acts on the first Hide only, then removes itself. It returns false so the menu still handles
  // the event. The hover is forgotten only if no move back into the window has cleared
  // g_hoverKeptForMenu in the meantime.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      watched->removeEventFilter(this);
      if (g_hoverKeptForMenu) ForgetHover();
    }
    return false;
  }
};

// Only the controls whose look changed since the last change are painted again; the
// tables of the pages not shown change nothing on the screen. The area is worked out
// only for a window on the screen: it can decode a hover picture (zhi.png), which a
// minimised or hidden window would then keep although it paints nothing.
void RepaintHoverChange() {
  // The main and LED pages both compare the LED table. All four "last" values are updated even
  // when nothing is painted, so the next comparison starts from this state.
  const int page = g_currentPage.load();
  const int pageHover = page == kPageAdvanced ? g_hoverAdvanced : page == kPageMacro ? g_hoverMacro : g_hoverLed;
  const int lastPageHover =
      page == kPageAdvanced ? g_lastHoverAdvanced : page == kPageMacro ? g_lastHoverMacro : g_lastHoverLed;
  const bool changed = g_lastHoverFrame != g_hoverFrame || lastPageHover != pageHover;
  const int frameBefore = g_lastHoverFrame;
  g_lastHoverFrame = g_hoverFrame;
  g_lastHoverLed = g_hoverLed;
  g_lastHoverAdvanced = g_hoverAdvanced;
  g_lastHoverMacro = g_hoverMacro;
  if (!changed || !g_inputWindow || !g_inputWindow->isVisible() || g_inputWindow->isMinimized()) return;
  QRegion area = HoverChangeArea(page, frameBefore, g_hoverFrame, lastPageHover, pageHover);
  // On the macro page, the repaint is clipped to the macro region when that region is set.
  if (page == kPageMacro && !g_macroRegion.isEmpty()) area &= g_macroRegion;
  if (!area.isEmpty()) g_inputWindow->update(area);
}

}  // namespace

// ---- Rules ------------------------------------------------------------------------------

void OpenMainPopupMenu(int kind, const QRect& geometry, const std::vector<int>* items, int reactionButton) {
  g_menuKind = kind;
  // The main window's frame is recorded before the menu opens.
  RememberMainRect();
  g_keyMenu = OpenPopupMenu(kind, g_inputWindow, geometry.topLeft(), items, MainWindowMessages(), reactionButton);
}

void CloseOpenMenu() {
  // Does nothing when no menu is open.
  if (!g_keyMenu) return;
  g_languageMenuOpen = 0;
  g_menuOpen = 0;
  CloseKeyMenu();
}

int SliderValueFromOffset(int x, int /*y*/, const SkinRect& slider, int n) {
  // d is the pointer's distance from the slider's left edge, and each step is width/n wide; the
  // value rounds to the nearest step. For example, with width 110 and n 11 the step is 10: d 34
  // gives (34+5)/10 → 3, d below 10 gives 1, and d above 105 gives 11. The y coordinate is
  // ignored.
  if (n <= 1 || x <= slider.x || slider.width <= 0) return 1;
  const double d = static_cast<double>(x) - slider.x;
  const double step = static_cast<double>(slider.width) / n;
  if (step > d) return 1;
  if (d > (n - 0.5) * step) return n;
  return std::clamp(static_cast<int>((d + step / 2) / step), 1, n);
}

void StoreSliderValue(int mode, int value) {
  switch (mode) {
    case kDragDpiValue:
      // The DPI and LED speed values are stored one lower (step 1 → 0). Fire time is at least 8.
      // Brightness is inverted: step 1 → 6, step 7 → 0.
      g_dpiSetValue[static_cast<std::size_t>(DpiLevel())] = static_cast<std::uint8_t>(std::max(value - 1, 0));
      break;
    case kDragPointerSpeed: g_dpiSpeed = static_cast<std::uint8_t>(value); break;
    case kDragWheelSpeed: g_wheelSpeed = static_cast<std::uint8_t>(value); break;
    case kDragFireTime: g_fireTime = value <= 8 ? 8 : value; break;
    case kDragLedSpeed: g_ledSpeed = static_cast<std::uint8_t>(std::max(value - 1, 0)); break;
    case kDragLedBright: g_ledBright = 7 - value; break;
    default: break;
  }
}

SliderSpec SliderOf(int mode) {
  switch (mode) {
    // Each mode pairs its rectangle with a step count; unknown modes get a null rect and count 0,
    // which callers skip.
    case kDragDpiValue: return {&g_advancedRects[66], 17};
    case kDragPointerSpeed: return {&g_advancedRects[1], 11};
    case kDragWheelSpeed: return {&g_advancedRects[18], 11};
    case kDragFireTime: return {&g_advancedRects[31], 300};
    case kDragLedSpeed: return {&g_ledRects[41], 6};
    case kDragLedBright: return {&g_ledRects[40], 7};
    default: return {};
  }
}

bool IsAllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ToggleCycleColor(int colour) {
  // Out-of-range colours are ignored. Enabling always succeeds; disabling happens only when more
  // than one colour is enabled, counting this one.
  if (!In(colour, 0, kCycleColorCount - 1)) return;
  int& enable = g_cycColorEnable[static_cast<std::size_t>(colour)];
  if (enable == 0) {
    enable = 1;
    return;
  }
  const int enabled = static_cast<int>(std::count_if(g_cycColorEnable.begin(), g_cycColorEnable.end(), [](int v) { return v != 0; }));
  if (enabled > 1) enable = 0;
}

std::string FileDialogFilter(std::string_view filter) {
  // Trace for "All Files(*.ini)|*.ini||": the first pair gives "All Files(*.ini)" and "*.ini".
  // Since "(*.ini)" already appears, the result is "All Files(*.ini)". The remaining "|" gives two
  // empty halves and stops the loop. Text with no further bar also ends it.
  std::string result;
  while (true) {
    const auto bar = filter.find('|');
    if (bar == std::string_view::npos) break;
    const std::string_view description = filter.substr(0, bar);
    filter.remove_prefix(bar + 1);
    const auto end = filter.find('|');
    const std::string_view pattern = filter.substr(0, end);
    filter.remove_prefix(end == std::string_view::npos ? filter.size() : end + 1);
    if (description.empty() && pattern.empty()) break;  // the closing "||"
    if (!result.empty()) result += ";;";
    result += description;
    std::string shown = "(";
    shown.append(pattern).append(")");
    if (!pattern.empty() && description.find(shown) == std::string_view::npos) result.append(" ").append(shown);
  }
  return result;
}

QRect PlaceButtonMenu(const QRect& entryOnScreen, int menuHeight, int screenHeight) {
  // Example: an entry with top 500 and height 20, a menu 300 high and a screen 768 high. Since 520
  // + 300 > 768, the menu goes above at top 200.
  const int left = entryOnScreen.left() + 1;
  const int width = entryOnScreen.width() + 1;
  const int below = entryOnScreen.top() + entryOnScreen.height();
  const int top = screenHeight < below + menuHeight ? entryOnScreen.top() - menuHeight : below;
  return QRect(left, top, width, menuHeight);
}

bool ButtonMenuAllowed(int button) {
  // Out-of-range buttons are refused. A button whose code is not 1 is always allowed; a code-1
  // button is allowed only when another button also holds code 1.
  const int keys = KeyCount();
  if (!In(button, 0, keys - 1)) return false;
  const auto funcs = ProfileAssignments(Profile());
  if (funcs[static_cast<std::size_t>(button)] != 1) return true;
  for (int i = 0; i < keys; ++i)
    if (i != button && funcs[static_cast<std::size_t>(i)] == 1) return true;
  return false;
}

void SwitchPage(int page) {
  // Out-of-range pages and the current page are ignored. Leaving the macro page closes it before
  // the page number changes.
  if (!In(page, 0, 3)) return;
  const int previous = g_currentPage.load();
  if (previous == page) return;
  if (previous == kPageMacro) CloseMacroPage();
  g_currentPage = page;
  NotifyPreviewPageChanged();
  if (page == kPageMain) StartMainPageBlink();
  if (page == kPageLed) StartLedPreview();
  if (page == kPageMacro) {
    // When entering the macro page, the row is reset and the lists are filled before
    // MacroPressStep runs.
    OpenMacroPage();
    g_macroListRow = 0;
    FillMacroLists();
    MacroPressStep();
  }
}

// ---- The handlers -----------------------------------------------------------------------

void MouseMoveAt(QPoint point) {
  // During a drag, hit-testing is skipped and the whole window repaints on each move.
  if (g_sliderDragMode >= kDragDpiValue && g_sliderDragMode <= kDragLedBright) {
    const SliderSpec spec = SliderOf(g_sliderDragMode);
    if (spec.rect) StoreSliderValue(g_sliderDragMode, SliderValueFromOffset(point.x(), point.y(), *spec.rect, spec.count));
    RepaintWhole();
    g_tracking = true;
    return;
  }
  // Only the main page tests the full frame table; every other page tests its first 20 entries.
  const int frameCount = g_currentPage.load() == kPageMain ? kMainEntries : 20;
  g_hoverFrame = HitTestRects(point, g_mainRects.data(), frameCount);
  g_hoverLed = HitTestRects(point, g_ledRects.data(), kLedHitEntries);
  g_hoverAdvanced = HitTestRects(point, g_advancedRects.data(), kAdvancedEntries);
  g_hoverMacro = HitTestRects(point, g_macroRects.data(), kMacroEntries);
  // Any move clears the look kept for a menu.
  g_hoverKeptForMenu = false;
  RepaintHoverChange();
  g_tracking = true;
}

bool LButtonDownAt(QPoint point) {
  // A press with nothing hovered acts on what is under it: a window shown again under a
  // pointer that stays still (or a pointer moved while the window manager held it)
  // hears of no move before the press.
  const bool nothingHovered = g_hoverFrame == kNoHover && g_hoverLed == kNoHover &&
                              g_hoverAdvanced == kNoHover && g_hoverMacro == kNoHover;
  // Skipped during a drag, so a drag never re-hit-tests on a press.
  if (nothingHovered && g_sliderDragMode == kDragNone) MouseMoveAt(point);
  const int page = g_currentPage.load();
  if (page == kPageMacro) MacroPressStep();
  if (RecordingRefuses()) {
    ShowTipWarning(20);
    return true;
  }
  // The pressed look is drawn only when something is hit.
  if (g_hoverFrame != kNoHover || g_hoverLed != kNoHover || g_hoverAdvanced != kNoHover || g_hoverMacro != kNoHover) {
    g_skinButtonDown = 1;
    RepaintPage();
  }
  // Any open menu closes before the page acts, so a press that opens a menu replaces the old one.
  CloseOpenMenu();

  bool drag = false;
  switch (page) {
    case kPageMain: drag = MainPagePress(); break;
    case kPageAdvanced: drag = AdvancedPagePress(point); break;
    case kPageMacro: drag = MacroPagePress(); break;
    case kPageLed: drag = LedPagePress(point); break;
    default: break;
  }

  // Frame entries 17 and 4 are checked on every page, after the page's own handling.
  if (g_hoverFrame == 17) {
    g_menuOpen = 1;
    const QRect r = ScreenRect(g_mainRects[17]);
    OpenMainPopupMenu(kMenuKindLanguage, QRect(r.left(), r.top() + r.height(), r.width() + 80, 500), nullptr);
  } else if (g_hoverFrame == 4) {
    g_menuOpen = 1;
    g_languageMenuOpen = 1;
    const std::vector<int> items = g_languageList;
    const QRect r = ScreenRect(g_mainRects[4]);
    OpenMainPopupMenu(kMenuKindLanguage, QRect(r.left(), r.top() + r.height(), r.width(), 500), &items);
  }

  RepaintPage();
  // Returns true when the event was used; false lets the window move.
  return !drag;
}

void ApplySettings() {
  // While a download runs, Apply does nothing.
  if (g_downloadBusy.load() != 0) return;
  StartSaveAllWorker();
  DownloadSettings();
}

void ImportConfig() {
  FileDialogRequest request;
  request.save = false;
  request.filter = "All Files(*.ini)|*.ini||";
  request.startFolder = UserFilesFolder();
  const FileChooser chooser = ConfigFileChooser();
  const std::optional<std::string> chosen = chooser ? chooser(request) : std::nullopt;
  if (!chosen) return;
  // Repaints only when the import succeeds.
  if (ImportSettingsFile(*chosen)) RepaintWhole();
}

void LButtonUpAt(QPoint point) {
  // A refused release leaves the drag and the pressed state as they were.
  if (RecordingRefuses()) {
    ShowTipWarning(20);
    return;
  }
  g_skinButtonDown = 0;
  QPointer<COVK_DOvaruDlg> window = g_inputWindow;
  switch (g_hoverFrame) {
    case 0:
    case 2:
      // The hover is cleared so the button does not stay highlighted. Minimising is deferred until
      // this handler returns, and the QPointer capture skips it if the window is gone by then.
      g_hoverFrame = kNoHover;
      if (window) {
        QTimer::singleShot(0, window, [window] {
          if (window) window->OnSysCommand(kScMinimize);
        });
      }
      break;
    case 1:
      g_hoverFrame = kNoHover;
      if (window) {
        window->HideToTray();
        window->OnClose();
      }
      break;
    case 3: ApplySettings(); break;
    case 10:
    case 11:
    case 12:
    // Frame entries 10 to 13 select profiles 0 to 3; nothing is sent to the mouse here.
    case 13: g_currentProfile = g_hoverFrame - 10; break;
    case 14: ImportConfig(); break;
    case 15: ExportConfig(ConfigFileChooser()); break;
    case 16: ResetAllProfiles(); break;
    case 19:
      // An empty target does nothing. Otherwise the installed opener is used, or the desktop's URL
      // handler when none is set.
      if (!g_linkTarget.empty()) {
        if (g_linkOpener) {
          g_linkOpener(g_linkTarget);
        } else {
          QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(g_linkTarget)));
        }
      }
      break;
    default: break;
  }
  (void)point;
  RepaintPage();
  // Every accepted release ends a slider drag.
  g_sliderDragMode = kDragNone;
}

bool OnMouseMove(QMouseEvent* event) {
  MouseMoveAt(event->position().toPoint());
  return true;
}

bool OnLButtonDown(QMouseEvent* event) {
  // Other buttons return false and are left to the window.
  if (event->button() != Qt::LeftButton) return false;
  return LButtonDownAt(event->position().toPoint());
}

bool OnLButtonUp(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  LButtonUpAt(event->position().toPoint());
  return true;
}

void OnMouseLeave() {
  // A drag survives leaving the window while the left button is held, so the slider keeps
  // following the pointer.
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) g_sliderDragMode = kDragNone;
  g_tracking = false;
  if (QWidget* menu = QApplication::activePopupWidget()) {
    // The pointer went to the menu that the hovered control opened.
    g_hoverKeptForMenu = true;
    // Parented to the menu, so the filter is deleted along with it.
    menu->installEventFilter(new ForgetKeptHoverOnClose(menu));
    return;
  }
  ForgetHover();
}

void ForgetHover() {
  // A press that comes without a move first (the window shown again under a still
  // pointer) hit-tests where it lands. The pressed look is drawn on the hovered controls
  // only, so their area repaints it too.
  g_hoverKeptForMenu = false;
  // Clearing the hover and the pressed state before RepaintHoverChange repaints the old controls
  // in their plain look.
  g_hoverFrame = g_hoverLed = g_hoverAdvanced = g_hoverMacro = kNoHover;
  g_skinButtonDown = 0;
  RepaintHoverChange();
}

void InstallMainInput(COVK_DOvaruDlg* window) {
  g_inputWindow = window;
  g_hoverFrame = g_hoverLed = g_hoverAdvanced = g_hoverMacro = kNoHover;
  g_lastHoverFrame = g_lastHoverLed = g_lastHoverAdvanced = g_lastHoverMacro = kNoHover;
  g_skinButtonDown = 0;
  g_hoverKeptForMenu = false;
  g_sliderDragMode = kDragNone;
  // Mouse tracking delivers moves with no button held, which the hover depends on.
  if (window) window->setMouseTracking(true);
}

void SetConfigFileChooser(FileChooser chooser) { g_fileChooser = std::move(chooser); }
// Always returns a callable chooser.
FileChooser ConfigFileChooser() { return g_fileChooser ? g_fileChooser : FileChooser(DialogChoice); }
void SetLinkOpener(std::function<void(const std::string&)> opener) { g_linkOpener = std::move(opener); }

// ---- Private messages -------------------------------------------------------------------

int OnPopupMenuDone(std::intptr_t wParam, std::intptr_t lParam) {
  if (wParam == 1) {
    // A row outside the offered languages changes nothing.
    const std::intptr_t row = lParam - 1;
    if (row >= 0 && row < static_cast<std::intptr_t>(g_languageList.size()))
      SelectLanguage(g_languageList[static_cast<std::size_t>(row)]);
    g_languageMenuOpen = 0;
  }
  g_menuOpen = 0;
  RepaintPage();
  return 0;
}

int OnDisplayReload(std::intptr_t wParam) {
  if (wParam == 1) {
    SetupFontsForDpi();
    RepaintWhole();
  }
  return 0;
}

int OnShortcutKeyRequest() {
  RunShortcutCaptureDialog(g_inputWindow, MainWindowMessages());
  return 1;
}

int OnSoundWaveStopped() {
  RestoreNormalLighting();
  return 0;
}

std::intptr_t SendMainMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case kWmPopupMenuDone: return OnPopupMenuDone(wParam, lParam);
    case kWmDisplayReload: return OnDisplayReload(wParam);
    case kWmShortcutRequest: return OnShortcutKeyRequest();
    case kWmSoundwaveStopped: return OnSoundWaveStopped();
    case kWmShortcutCaptured: {
      // For this message, lParam carries the address of a std::string, which must outlive the
      // call.
      const int result = OnShortcutCaptured(static_cast<unsigned>(wParam), *reinterpret_cast<const std::string*>(lParam));
      RepaintWhole();
      return result;
    }
    case kWmGunMacroSelected:
      // Returns 0 when no gun dialog is open or when the object is not a CDialogGun.
      if (auto* gun = qobject_cast<CDialogGun*>(g_gunDialog.data())) return gun->OnGunMacroSelected(wParam);
      return 0;
    default:
      // Every other message goes to the macro page, and the result is 0.
      HandleMacroPageMessage(message, wParam, lParam);
      return 0;
  }
}

PopupMessageSink MainWindowMessages() {
  // The sink captures nothing, so it stays valid as long as the popup keeps it.
  return [](unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    return SendMainMessage(message, wParam, lParam);
  };
}

void PostMainMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
  QCoreApplication* app = QCoreApplication::instance();
  // With no application object, the message is dropped. Otherwise it runs later on the application
  // object's thread; the three values are copied, but anything lParam points to must still be
  // valid at that time.
  if (!app) return;
  QMetaObject::invokeMethod(app, [message, wParam, lParam] { SendMainMessage(message, wParam, lParam); },
                            Qt::QueuedConnection);
}
