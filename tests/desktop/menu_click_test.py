#!/usr/bin/env python3
"""A click beside an open menu closes the menu and acts on the main window's control
under it at once, press and release, as the same click does with no menu open: the real
binary with the simulated mouse on a private desktop (Xvfb, openbox), clicked with
xdotool (a press and its release back to back), the button function menu open each time.

Run: menu_click_test.py --program <OVK_DOvaru> [--shots <folder>] [unittest arguments]
"""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xdesktop as desktop  # noqa: E402
import tray_test  # noqa: E402
from placement_test import EMPTY_SPOT, layout_rect  # noqa: E402

MINIMISE, CLOSE, APPLY, PROFILE_2 = 0, 1, 3, 11
FUNCTION_BOX = 21  # the right button's: its menu opens below it, clear of the controls used here


class MenuClickTest(unittest.TestCase):
    def setUp(self):
        self.desk = desktop.Desktop(shots=tray_test.SHOTS).__enter__()
        self.addCleanup(self.desk.stop)
        self.program = tray_test.Program(self.desk)
        self.addCleanup(self.program.close)
        self.program.start()
        self.whole_image = len(self.program.frames())  # the start-up download sends it all
        self.shot = 0

    # ---- steps --------------------------------------------------------------------------

    def screenshot(self, what):
        self.shot += 1
        self.desk.screenshot(f"{self.shot:02d}-{what}")

    def popups(self):
        shown = self.desk.windows_of(self.program.process.pid, visible=True)
        icons = self.desk.tray_icons(self.program.process.pid)
        return [w for w in shown if w != self.program.window and w not in icons]

    def open_menu(self):
        self.desk.click(*self.program.control(FUNCTION_BOX))
        menu = desktop.wait_until(self.popups, what="the function menu")[0]
        self.screenshot("menu-open")
        return menu

    def click_through_menu(self, entry, what):
        menu = self.open_menu()
        self.desk.click(*self.program.control(entry))
        desktop.wait_until(lambda: not self.desk.viewable(menu), what="the menu to close")
        self.screenshot(what)

    def apply_done(self, before):
        frames = self.program.frames()
        return len(frames) >= before + self.whole_image and frames[-1] == tray_test.IDLE

    def wait_apply(self, before, what):
        desktop.wait_until(lambda: self.apply_done(before), what=what)

    def apply_button_look(self):
        """The pixels of Apply, as the screen shows them with the pointer resting on it."""
        x, y, width, height = layout_rect(self.program, "skin_main.ini", APPLY)
        info = self.desk.info(self.program.window)
        crop = f"{width}x{height}+{info['x'] + x}+{info['y'] + y}"
        return subprocess.run(["import", "-window", "root", "-crop", crop, "-depth", "8", "rgb:-"], env=self.desk.env,
                              capture_output=True, timeout=desktop.stretched(30)).stdout

    def moved_by(self, start):
        now = self.desk.geometry(self.program.window)
        return (now["x"] - start["x"], now["y"] - start["y"]) if now else None

    def current_profile_saved(self):
        with open(os.path.join(self.program.folder, "skins", "config", "config.ini"), errors="replace") as f:
            found = re.search(r"^CurConfig=(\d+)", f.read(), re.M)
        return int(found.group(1)) if found else None

    # ---- cases --------------------------------------------------------------------------

    def test_apply_and_a_profile_act_at_the_first_click_beside_the_menu(self):
        # With no menu open: one click on Apply sends the whole settings image.
        before = len(self.program.frames())
        self.desk.click(*self.program.control(APPLY))
        self.wait_apply(before, "Apply without a menu")
        plain = desktop.wait_until(self.apply_button_look, what="Apply's look")

        before = len(self.program.frames())
        self.click_through_menu(APPLY, "apply-clicked")
        self.wait_apply(before, "Apply, one click beside the open menu")
        # Not left drawn pressed: it looks as after the click without a menu.
        desktop.wait_until(lambda: self.apply_button_look() == plain, what="Apply drawn as after a plain click")

        self.click_through_menu(PROFILE_2, "profile-2-clicked")
        self.desk.click(*self.program.control(APPLY))  # saves the current profile
        desktop.wait_until(lambda: self.current_profile_saved() == 1, what="profile 2 saved as the current one")

    def test_drag_minimise_and_close_act_at_the_first_press_beside_the_menu(self):
        # A press on no control drags the window, from the press on.
        self.open_menu()
        start = self.desk.geometry(self.program.window)
        press = (start["x"] + EMPTY_SPOT[0], start["y"] + EMPTY_SPOT[1])
        dx = 100 if start["x"] + start["width"] // 2 < self.desk.width // 2 else -100
        dy = 60 if start["y"] + start["height"] // 2 < self.desk.height // 2 else -60
        self.desk.move(*press)
        self.desk.x("xdotool", "mousedown", "1")
        self.desk.x("xdotool", "mousemove", "--sync", str(press[0] + dx // 2), str(press[1] + dy // 2))
        self.desk.x("xdotool", "mousemove", "--sync", str(press[0] + dx), str(press[1] + dy))
        self.desk.x("xdotool", "mouseup", "1")
        desktop.wait_until(lambda: self.moved_by(start) == (dx, dy), what="the window to follow the drag")
        self.screenshot("dragged")

        self.click_through_menu(MINIMISE, "minimise-clicked")
        desktop.wait_until(lambda: self.desk.wm_state(self.program.window) == "Iconic", what="the window minimised")
        self.desk.activate(self.program.window)
        desktop.wait_until(lambda: self.desk.wm_state(self.program.window) == "Normal", what="the window back")

        self.click_through_menu(CLOSE, "close-clicked")
        self.assertEqual(self.program.wait_end(), 0)
        frames = self.program.frames()
        self.assertEqual(frames[-3:], [tray_test.PULSE, tray_test.IDLE, tray_test.CLOSING])


if __name__ == "__main__":
    tray_test.main()  # the same command line; it runs the tests of this file
