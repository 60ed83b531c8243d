/*
 * Drives the running program from outside with xdotool, xprop and xclip, polling because windows
 * and selections appear some time after they are asked for. The window id from the first wait goes
 * into the typing and checking helpers, which read the editor back through the PRIMARY selection.
 */
#include "tests/app/main_window_e2e.h"

#include <gtest/gtest.h>

#include <sstream>

unsigned long WaitForMainWindow(ProgramCopy& program, int timeoutMs) {
    unsigned long found = 0;
    WaitUntil(
        [&] {
            for (unsigned long id : program.Windows("Parlance$")) {
                const std::string geometry =
                    RunCommand("xdotool getwindowgeometry " + std::to_string(id) + " 2>/dev/null");
                const size_t at = geometry.find("Geometry: ");
                // stoi stops at the x, so "Geometry: 800x600" yields the width 800, which passes;
                // a window under 600 wide is skipped.
                if (at != std::string::npos && std::stoi(geometry.substr(at + 10)) >= 600)
                    found = id;
            }
            return found != 0;
        },
        timeoutMs);
    return found;
}

bool EditorHolds(ProgramCopy& program, unsigned long window, const std::string& text) {
    return WaitUntil(
        [&] {
            // A click into the editor gives it the keyboard (once the window takes input).
            RunCommand("xdotool mousemove --window " + std::to_string(window) +
                       " 400 250 click 1 2>/dev/null");
            program.SendKeys(window, "ctrl+a");
            return RunCommand("xclip -o -selection primary 2>/dev/null") == text;
        },
        5000);
}

// Selecting the text afterwards puts it in the PRIMARY selection, where the test sees that the
// program has taken every key.
void TypeText(ProgramCopy& program, unsigned long window, const std::string& text) {
    // A retry starts over: Ctrl+A selects whatever an earlier attempt left, and typing replaces
    // it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        RunCommand("xdotool mousemove --window " + std::to_string(window) +
                   " 400 250 click 1 2>/dev/null");
        program.SendKeys(window, "ctrl+a");
        // The shell sees the text in single quotes, so it must not contain one itself.
        RunCommand("xdotool type --delay 5 '" + text + "'");
        program.SendKeys(window, "ctrl+a");
        if (WaitUntil([&] { return RunCommand("xclip -o -selection primary 2>/dev/null") == text; },
                      5000))
            return;
    }
    // Ends only this function; the caller runs on unless it checks for the failure.
    FAIL() << "the editor never took the typed text";
}

unsigned long WaitForDialog() {
    unsigned long found = 0;
    WaitUntil([&] {
        std::istringstream in(
            RunCommand("xdotool search --onlyvisible --class parlance 2>/dev/null"));
        for (unsigned long id; in >> id;) {
            const std::string type =
                RunCommand("xprop -id " + std::to_string(id) + " _NET_WM_WINDOW_TYPE 2>/dev/null");
            // The class search also lists the main window, so the type decides.
            if (type.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos) found = id;
        }
        return found != 0;
    });
    return found;
}

void Answer(unsigned long dialog, const std::string& keys) {
    const std::string w = std::to_string(dialog);
    // The keys go to whichever window has focus, hence the wait for it first.
    RunCommand("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool key --clearmodifiers " +
               keys + " 2>/dev/null");
}
