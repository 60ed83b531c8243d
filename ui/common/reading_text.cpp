/*
 * Decides which text is read aloud, cuts it to a limit, and holds small helpers for zoom sizes,
 * audio file names and the welcome text. ChooseReadingText returns the chosen text with its offset
 * in the full text, so that positions can be mapped back. InitReading joins the cut made by
 * LimitReadingText with the message from WarnReadingCut; callers that want no message box can use
 * LimitReadingText alone.
 */
#include "ui/common/reading_text.h"

#include <algorithm>
#include <utility>

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "base/globals.h"
#include "hotkeys/hotkey_text.h"
#include "settings/settings_store.h"
#include "ui/common/message_caption.h"

namespace {

// Takes a copy because Trim changes the string in place; the caller's text keeps its blanks and
// its offsets stay right.
bool HoldsMoreThanBlanks(wxString text) {
    text.Trim(true).Trim(false);
    return !text.empty();
}

}  // namespace

ReadingChoice ChooseReadingText(const wxString& text, long selFrom, long selTo, long insertion) {
    const long length = static_cast<long>(text.length());
    if (selFrom > selTo) std::swap(selFrom, selTo);
    if (selFrom < selTo) {
        wxString selected = text.Mid(selFrom, selTo - selFrom);
        if (HoldsMoreThanBlanks(selected)) return {selected, selFrom};
        // A selection of blanks alone falls back to the whole text, not to the text after the
        // insertion point.
        return {text, 0};
    }
    // With "Hello world", insertion 6 gives "world" at offset 6, while insertion 11 is the end and
    // gives the whole text at 0.
    if (insertion >= length || insertion < 0) return {text, 0};
    wxString rest = text.Mid(insertion);
    if (HoldsMoreThanBlanks(rest)) return {rest, insertion};
    return {text, 0};
}

bool LimitReadingText(wxString& text) {
    if (static_cast<long>(text.length()) <= kReadingLimit) return false;
    text.Truncate(kReadingLimit);
    return true;
}

void WarnReadingCut() {
    wxMessageBox(_("The text is too large,will read a part of it!"), MessageCaption(),
                 wxOK | wxCENTRE, nullptr);
}

wxString InitReading(wxString text) {
    if (LimitReadingText(text)) WarnReadingCut();
    return text;
}

int ZoomInSize(int size) {
    int next = static_cast<int>(size * 1.1);
    // Below 10 the ten per cent is lost in the cast (9 gives 9.9, then 9), so one point is added
    // to keep zoom moving.
    if (next == size) return size + 1;
    return std::min(next, 72);
}

int ZoomOutSize(int size) {
    int next = static_cast<int>(size * 0.9);
    // Sizes stop at 5: 6 gives 5.4, then 5, and 5 gives 4.5, then 4, which is raised to 5 again.
    return next <= 4 ? 5 : next;
}

wxString WithAiffExtension(const wxString& path) {
    // Six characters are the least that hold a name before ".aiff"; a bare ".aiff" therefore gets
    // the extension added.
    if (path.length() < 6) return path + ".aiff";
    if (path.Right(5).Lower() != ".aiff") return path + ".aiff";
    return path;
}

wxString WelcomeTextFor(const wxString& playPauseKey) {
    const wxString press =
        playPauseKey.empty()
            ? _("press the Play/Pause hotkey (choose one under Tools > Settings > HotKey)")
            : wxString::Format(_("press %s, the Play/Pause hotkey"), playPauseKey);
    return _("Welcome to Parlance software.\n\n"
             "Parlance is a professional text to speech program that converts any written text "
             "into spoken words. In other words, it allows you listen to text instead of reading "
             "the screen! \n\n"
             "It's never been so easy to use a text-to-speech program. Just one click, and your "
             "computer speaks any text aloud in a clear, natural sounding voice. All you do is, ") +
           press +
           _(", and your computer reads the text in this window aloud, even while you work in "
             "another program; with the MiniBoard open it reads the text you select anywhere "
             "on the screen.\n\n"
             "With the Miniboard, you can move Parlance anywhere without blocking the screen. By "
             "moving the Speed bar, you can adjust the reading speed to your preference. As well, "
             "you can change speakers by clicking the Speaker menu.\n\n"
             "The software also allows you to convert text into an audio file, so you can listen "
             "later or burn it into a CD.\n\n"
             "Enjoy exploring Parlance!");
}

wxString WelcomeText() {
    // Both calls must name the same hotkey number, since the second supplies the default for the
    // key named by the first.
    return WelcomeTextFor(HotKeyDisplayText(
        ReadIniFile(g_iniPath, "ReadSet", HotKeySettingsKey(1), HotKeyDefaultText(1))));
}
