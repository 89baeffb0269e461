#!/usr/bin/env python3
"""The program under window managers other than the stacking two of the placement
tests: fluxbox (its own toolbar tray) and the tiling i3. The main window keeps its size,
the function menu opens at its box, the key-combination dialog takes the keyboard with no
warning, dialogs open over the main window, and the window's own minimise leaves a
window that paints and answers, whether the window manager minimises it or not.
Under these and openbox, the skinned dialogs belong to the main window (no taskbar entry
of their own), and a window hidden to the tray comes back where it was, time after time.
Positions and sizes come from the X server (xwininfo), never from the program.

Run: window_managers_test.py --program <OVK_DOvaru> [--shots <folder>] [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xdesktop as desktop  # noqa: E402
import tray_test  # noqa: E402
from placement_test import PopupChecks, layout_rect  # noqa: E402

MAIN_SIZE = (1100, 700)
# Where the user puts the main window before hiding it: away from where any of the
# window managers places a new window.
USER_PLACE = (90, 186)


class OtherWindowManagers(PopupChecks, unittest.TestCase):
    def start_under(self, wm):
        if shutil.which(desktop.WINDOW_MANAGERS[wm][0][0]) is None:
            self.skipTest(f"{wm} is not installed (scripts/install-deps.sh installs it)")
        self.start(wm, size=(1920, 1080))
        self.screenshot("started")
        self.assertEqual((self.main["width"], self.main["height"]), MAIN_SIZE, f"the main window's size under {wm}")

    def assert_over_the_window(self, geometry, what):
        main = self.desk.geometry(self.program.window)
        inside = (main["x"] <= geometry["x"] and geometry["x"] + geometry["width"] <= main["x"] + main["width"]
                  and main["y"] <= geometry["y"] and geometry["y"] + geometry["height"] <= main["y"] + main["height"])
        self.assertTrue(inside, f"{what} at {geometry['x']},{geometry['y']} {geometry['width']}x{geometry['height']} "
                                f"is not over the main window at {main['x']},{main['y']}")

    def check_key_combination_dialog(self):
        """The function menu at its box, then its key-combination dialog: over the window,
        holding the keyboard, with no warning box."""
        box = layout_rect(self.program, "skin_main.ini", 21)  # the right button's function box
        menu, g = self.open_popup("function menu", *self.centre_of(box))
        self.assert_at(g, self.main["x"] + box[0] + 1, self.main["y"] + box[1] + box[3], "the function menu")
        dialog, d = self.open_popup("key-combination dialog", g["x"] + g["width"] // 2, g["y"] + int(9.5 * g["height"] / 11))
        # Once the dialog holds the keyboard no warning can come any more.
        desktop.wait_until(self.desk.keyboard_grabbed, what="the dialog to take the keyboard")
        self.screenshot("key-combination-dialog")
        self.assertEqual(self.popups(), [dialog], "the key-combination dialog and no warning box")
        self.assert_over_the_window(d, "the key-combination dialog")
        cancel = layout_rect(self.program, "skin_shortcut.ini", 3)
        self.close_popup(dialog, click=(d["x"] + cancel[0] + cancel[2] // 2, d["y"] + cancel[1] + cancel[3] // 2))

    def check_gun_dialog(self):
        self.desk.click(*self.program.control(8))  # the macro page
        gun, g = self.open_popup("gun dialog", *self.centre_of(layout_rect(self.program, "skin_mac.ini", 13)))
        self.assert_over_the_window(g, "the gun dialog")
        self.close_popup(gun)
        self.desk.click(*self.program.control(6))  # back to the main page

    def window_pixels(self):
        return subprocess.run(["import", "-window", str(self.program.window), "-depth", "8", "rgb:-"],
                              env=self.desk.env, capture_output=True, timeout=desktop.stretched(30)).stdout

    def check_working_window(self, what):
        """The window is shown, drawn, and a click on a page tab changes what it shows."""
        window = self.program.window
        desktop.wait_until(lambda: self.desk.viewable(window) and self.desk.wm_state(window) == "Normal",
                           what=f"the window shown {what}")
        desktop.wait_until(lambda: self.desk.lit_fraction(window) > tray_test.DRAWN, what=f"the window drawn {what}")
        before = self.window_pixels()
        self.desk.click(*self.program.control(7))  # the advanced page
        desktop.wait_until(lambda: self.window_pixels() != before, what=f"the advanced page {what}")
        self.screenshot("advanced-page-" + what.replace(" ", "-"))
        self.desk.click(*self.program.control(6))

    def assert_belongs_to_the_main_window(self, window, what):
        """Transient for the main window and left off the taskbar, as the X server has it."""
        def read():
            owner = self.desk.transient_for(window)
            states = self.desk.net_wm_state(window)
            return None if owner is None or states is None else (owner, states)

        owner, states = desktop.wait_until(read, what=f"the properties of {what}")
        self.assertEqual(owner, self.program.window, f"{what} is transient for {owner:#x}, "
                                                     f"not for the main window {self.program.window:#x}")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states, f"{what} has a taskbar entry of its own")

    def check_skinned_dialogs_belong_to_the_main_window(self):
        """Each skinned dialog (the key-combination dialog, the warning box, the sound
        window, the gun dialog, the key dialog), opened over the main window."""
        _, g = self.open_popup("function menu", *self.centre_of(layout_rect(self.program, "skin_main.ini", 21)))
        dialog, d = self.open_popup("key-combination dialog", g["x"] + g["width"] // 2,
                                    g["y"] + int(9.5 * g["height"] / 11))
        self.assert_belongs_to_the_main_window(dialog, "the key-combination dialog")
        cancel = layout_rect(self.program, "skin_shortcut.ini", 3)
        self.close_popup(dialog, click=(d["x"] + cancel[0] + cancel[2] // 2, d["y"] + cancel[1] + cancel[3] // 2))
        # The warning box: the left button's function box, the only left click.
        box, _ = self.open_popup("warning box", *self.centre_of(layout_rect(self.program, "skin_main.ini", 20)))
        self.assert_belongs_to_the_main_window(box, "the warning box")
        self.close_popup(box)
        sound, g = self.open_popup("sound window", *self.centre_of(layout_rect(self.program, "skin_main.ini", 46)))
        self.assert_belongs_to_the_main_window(sound, "the sound window")
        save = layout_rect(self.program, "skin_sound.ini", 10)
        self.close_popup(sound, click=(g["x"] + save[0] + save[2] // 2, g["y"] + save[1] + save[3] // 2))
        self.desk.click(*self.program.control(8))  # the macro page
        gun, _ = self.open_popup("gun dialog", *self.centre_of(layout_rect(self.program, "skin_mac.ini", 13)))
        self.assert_belongs_to_the_main_window(gun, "the gun dialog")
        self.close_popup(gun)
        # The first group's first macro, its first event changed: the key dialog.
        groups = layout_rect(self.program, "skin_mac.ini", 1, "MACRODISPLAY")
        events = layout_rect(self.program, "skin_mac.ini", 2, "MACRODISPLAY")
        self.desk.click(*self.at(groups[0] + 60, groups[1] + 10))
        self.desk.click(*self.at(groups[0] + 60, groups[1] + 30))
        _, m = self.open_popup("event menu", *self.at(events[0] + 60, events[1] + 10), button=3)
        dialog, d = self.open_popup("key dialog", m["x"] + m["width"] // 2, m["y"] + 10)
        self.assert_belongs_to_the_main_window(dialog, "the key dialog")
        cancel = layout_rect(self.program, "skin_keyset.ini", 2)
        self.close_popup(dialog, click=(d["x"] + cancel[0] + cancel[2] // 2, d["y"] + cancel[1] + cancel[3] // 2))
        self.desk.click(*self.program.control(6))  # back to the main page

    def wait_at(self, place, what):
        """Waits for the main window to be shown at `place` (the X server's client area)."""
        window = self.program.window
        try:
            return desktop.wait_until(lambda: self.shown_at(place), what=what)
        except AssertionError as error:
            now = self.desk.geometry(window)
            where = f"{now['x']},{now['y']}" if now else "nowhere"
            raise AssertionError(f"{error}: the window is at {where}, not at {place[0]},{place[1]}") from None

    def shown_at(self, place):
        now = self.settled(self.program.window)
        return now if now and (now["x"], now["y"]) == place and now["viewable"] else None

    def move_main_window(self, place):
        """Moves the main window as the user would, through the window manager."""
        window = self.program.window
        errors = []

        def moved():
            if self.shown_at(place):
                return True
            result = subprocess.run(["xdotool", "windowmove", str(window), str(place[0]), str(place[1])],
                                    env=self.desk.env, capture_output=True, text=True,
                                    timeout=desktop.stretched(30))
            if result.returncode != 0:
                errors.append(result.stderr.strip())
            return False

        try:
            desktop.wait_until(moved, what="the window moved")
        except AssertionError as error:
            raise AssertionError(f"{error} (xdotool: {errors[-1:] or 'no error'})") from None

    def check_hide_and_restore_keep_the_place(self):
        """Five hides to the tray by the window manager's close, restored in turn by the
        tray icon and by a second start: the window comes back where the X server had it
        each time, and its popups open at their place there."""
        window = self.program.window
        self.move_main_window(USER_PLACE)
        for cycle in range(1, 6):
            self.desk.close(window)
            desktop.wait_until(lambda: not self.desk.viewable(window), what=f"the window hidden ({cycle})")
            self.assertTrue(self.program.running(), "closing the window only hides it")
            if cycle % 2:
                icon = desktop.wait_until(lambda: self.desk.tray_icons(self.program.process.pid),
                                          what="the tray icon")[0]
                self.desk.click(*self.desk.centre(icon), count=2)
            else:
                self.assertEqual(self.program.second_start(), 0)
            self.wait_at(USER_PLACE, f"the window restored ({cycle})")
            self.screenshot(f"restored-{cycle}")
        self.main = self.desk.geometry(window)
        self.check_key_combination_dialog()

    # ---- the window managers ---------------------------------------------------------

    def test_fluxbox(self):
        self.start_under("fluxbox")
        # The grab failed at the first expose of most dialogs here, so open it several times.
        for _ in range(3):
            self.check_key_combination_dialog()
        self.check_gun_dialog()
        self.desk.click(*self.program.control(0))  # the window's own minimise
        desktop.wait_until(lambda: self.desk.wm_state(self.program.window) == "Iconic", what="the window minimised")
        icon = desktop.wait_until(lambda: self.desk.tray_icons(self.program.process.pid), what="the tray icon")[0]
        self.desk.click(*self.desk.centre(icon), count=2)
        self.check_working_window("after the tray restored it")

    def test_i3(self):
        self.start_under("i3")
        self.check_key_combination_dialog()
        self.check_gun_dialog()
        # i3 has no minimised windows: the window stays on the screen and must keep working.
        self.desk.click(*self.program.control(0))
        self.check_working_window("after its own minimise")
        self.check_key_combination_dialog()

    def test_i3_restores_the_window_where_it_was_hidden(self):
        self.start_under("i3")
        self.check_hide_and_restore_keep_the_place()

    def test_openbox_restores_the_window_where_it_was_hidden(self):
        self.start_under("openbox")
        self.check_hide_and_restore_keep_the_place()

    def test_fluxbox_dialogs_belong_to_the_main_window(self):
        self.start_under("fluxbox")
        self.check_skinned_dialogs_belong_to_the_main_window()

    def test_openbox_dialogs_belong_to_the_main_window(self):
        self.start_under("openbox")
        self.check_skinned_dialogs_belong_to_the_main_window()


if __name__ == "__main__":
    tray_test.main()  # the same command line; it runs the tests of this file
