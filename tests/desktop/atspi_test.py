#!/usr/bin/python3
"""The real program through the accessibility stack a screen reader uses.

Starts a private D-Bus session (the AT-SPI bus is started from it on demand, as on a desktop),
runs a copy of the program folder under the current X display, and reads the program's
accessible tree with pyatspi: every picture button of the main window and the MiniBoard is
found by its name as a push button, and pressing it through its action does what a click does.
Usage: atspi_test.py PROGRAM_FOLDER
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

PROGRAM = None
DEADLINE = 90.0  # seconds: a hang, never a measurement


def wait_for(check, what, timeout=DEADLINE):
    """Re-reads the tree until `check` gives a value; fails at the deadline."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = check()
        except Exception:  # the tree changes under our feet while windows come and go
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    """A private D-Bus session bus with the program running against it."""

    def __enter__(self):
        self.temp = tempfile.mkdtemp(prefix="parlance-atspi-")
        self.folder = os.path.join(self.temp, "bin")
        shutil.copytree(PROGRAM, self.folder)
        home = os.path.join(self.temp, "home")
        os.makedirs(home)
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        assert address, "the private session bus did not start"
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.pop("NO_AT_BRIDGE", None)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                   XDG_DATA_HOME=home + "/.local/share", XDG_RUNTIME_DIR=self.temp,
                   PARLANCE_AUDIO="null", LC_ALL="C.UTF-8", GTK_A11Y="atk")
        self.program = subprocess.Popen([os.path.join(self.folder, "parlance")], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        import pyatspi  # after the bus address is set: it connects on import
        self.atspi = pyatspi
        return self

    def __exit__(self, *exc):
        if self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        self.bus.terminate()
        self.bus.wait()
        shutil.rmtree(self.temp, ignore_errors=True)

    def application(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def frame(self, title):
        app = self.application()
        for window in app or []:
            if window is not None and window.name == title and self.showing(window):
                return window
        return None

    def showing(self, node):
        return node.getState().contains(self.atspi.STATE_SHOWING)

    def buttons(self, window):
        """Push buttons below a window by name (shown ones win over hidden ones)."""
        found = {}

        def visit(node):
            for child in node:
                if child is None:
                    continue
                if child.getRole() == self.atspi.ROLE_PUSH_BUTTON:
                    if child.name not in found or self.showing(child):
                        found[child.name] = child
                visit(child)

        visit(window)
        return found

    def speaker_boxes(self, window):
        """Names of the combo boxes described as "Speaker" below a window."""
        found = []

        def visit(node):
            for child in node:
                if child is None:
                    continue
                if child.getRole() == self.atspi.ROLE_COMBO_BOX and child.description == "Speaker":
                    found.append(child.name)
                visit(child)

        visit(window)
        return found

    def shown_button(self, window, name):
        button = self.buttons(window).get(name)
        return button if button is not None and self.showing(button) else None

    def press(self, button):
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        assert "click" in names, names
        assert action.doAction(names.index("click"))


class PictureButtons(unittest.TestCase):
    def test_every_picture_button_is_a_named_button_that_presses(self):
        with Session() as s:
            main = wait_for(lambda: s.frame("Parlance"), "the main window in the tree")
            buttons = wait_for(lambda: s.buttons(main) if "Play" in s.buttons(main) else None,
                               "the main window's buttons")
            for name in ["Play", "Pause", "Stop", "Save Audio", "US English voice",
                         "UK English voice", "More voices", "Show MiniBoard"]:
                self.assertIn(name, buttons)
                state = buttons[name].getState()
                self.assertTrue(state.contains(s.atspi.STATE_FOCUSABLE), name)
            self.assertTrue(s.showing(buttons["Play"]))
            self.assertFalse(s.showing(buttons["Pause"]), "Pause waits for reading")

            # The closed speaker box draws the voice's own name only; a screen reader hears
            # the whole name, engine included.
            speakers = wait_for(lambda: s.speaker_boxes(main), "the speaker box in the tree")
            self.assertEqual(len(speakers), 1, speakers)
            self.assertRegex(speakers[0], "^(eSpeak NG|Flite) \u2014 .+")

            # Play starts reading: the Pause picture takes its place; Stop brings Play back.
            s.press(buttons["Play"])
            pause = wait_for(lambda: s.shown_button(main, "Pause"), "Pause after Play")
            self.assertIsNone(s.shown_button(main, "Play"))
            s.press(s.shown_button(main, "Stop"))
            wait_for(lambda: s.shown_button(main, "Play"), "Play after Stop")
            self.assertIsNone(s.shown_button(main, "Pause"), str(pause))

            # Save Audio asks for a file; its Cancel button closes the question.
            s.press(s.shown_button(main, "Save Audio"))
            dialog = wait_for(lambda: s.frame("Choose a file"), "Save Audio's file dialog")
            s.press(wait_for(lambda: s.shown_button(dialog, "Cancel"), "the dialog's Cancel"))
            wait_for(lambda: s.frame("Choose a file") is None, "the dialog to close")

            # The MiniBoard replaces the main window, and its own pictures are buttons too.
            s.press(s.shown_button(main, "Show MiniBoard"))
            mini = wait_for(lambda: s.frame("MiniBoard"), "the MiniBoard")
            wait_for(lambda: s.frame("Parlance") is None, "the main window to hide")
            mini_buttons = wait_for(lambda: s.buttons(mini) if "Play" in s.buttons(mini) else None,
                                    "the MiniBoard's buttons")
            for name in ["Play", "Pause", "Stop", "Read selections", "Save Audio", "Main window",
                         "MiniBoard Settings", "Show text", "Hide text"]:
                self.assertIn(name, mini_buttons)
            shown = s.shown_button(mini, "Show text") or s.shown_button(mini, "Hide text")
            other = "Hide text" if shown.name == "Show text" else "Show text"
            s.press(shown)
            wait_for(lambda: s.shown_button(mini, other), other + " after " + shown.name)
            s.press(s.shown_button(mini, "Main window"))
            wait_for(lambda: s.frame("Parlance"), "the main window back")
            wait_for(lambda: s.frame("MiniBoard") is None, "the MiniBoard to close")


if __name__ == "__main__":
    warnings.simplefilter("ignore", DeprecationWarning)
    warnings.simplefilter("ignore", ImportWarning)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
