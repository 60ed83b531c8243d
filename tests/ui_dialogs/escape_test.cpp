// Dialogs with only a close box also close from the keyboard.
#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/dialog.h>

#include "pronunciation/ui/frmproeditor.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/mini/frmminiset.h"
#include "ui/settings/frmsettings.h"

namespace {

// Opens the dialog modally, presses a key in it once it runs, and reports how it ended.
int PressInModal(wxDialog* dialog, int keyCode, int modifiers) {
    bool pressed = false;
    wxTheApp->CallAfter([&] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = keyCode;
        key.SetControlDown(modifiers & wxMOD_CONTROL);
        key.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(key);
        pressed = true;
        // A key that does not close it: end the loop the way the close box would not.
        wxTheApp->CallAfter([dialog] {
            if (dialog->IsModal()) dialog->EndModal(12345);
        });
    });
    const int result = dialog->ShowModal();
    EXPECT_TRUE(pressed);
    return result;
}

class DialogKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(dir.Path());
        UseProgramFolder(dir.Path());
    }
    TempDir dir;
};

TEST_F(DialogKeys, EscapeClosesEveryDialogWithoutButtonsToMapItTo) {
    const std::vector<std::function<wxDialog*()>> makers = {
        [] { return new frmminiset(nullptr, 10027); },
        [] { return new frmsettings(nullptr, 10030); },
        [] { return new frmproeditor(nullptr, wxID_ANY); },
    };
    for (const auto& make : makers) {
        wxDialog* dialog = make();
        EXPECT_EQ(PressInModal(dialog, WXK_ESCAPE, 0), wxID_CANCEL) << dialog->GetTitle();
        DestroyAndWait(dialog);

        dialog = make();
        EXPECT_EQ(PressInModal(dialog, WXK_ESCAPE, wxMOD_CONTROL), 12345)
            << "Ctrl+Escape is not Escape: " << dialog->GetTitle();
        DestroyAndWait(dialog);
    }
}

}  // namespace
