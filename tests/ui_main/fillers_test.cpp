// The main window's stretching borders at any size the window manager gives, and with their
// picture files missing: the window keeps working, the toolkit raises no assertion (the test
// support turns one into a failure) and each border covers its place whenever it can.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <wx/statbmp.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/frmmain.h"

namespace {

struct Filler {
    wxStaticBitmapBase* picture;
    const char* file;
};

std::vector<Filler> FillersOf(frmmain* frame) {
    return {{frame->m_leftfiller, "l2.png"},
            {frame->m_topfiller, "r_top2.png"},
            {frame->m_rightfiller, "r_mid2.png"},
            {frame->m_bottomfiller, "r_bot1.png"}};
}

class Fillers : public ::testing::Test {
  protected:
    void Open(const std::vector<std::string>& missing) {
        CopyProgramFolder(folder.Path());
        for (const std::string& name : missing) {
            ASSERT_EQ(std::remove(folder.File(name).c_str()), 0) << name;
            std::remove(folder.File(name.substr(0, name.size() - 4) + "@2x.png").c_str());
        }
        UseProgramFolder(folder.Path());
        ReadFontStyle();
        frame = new frmmain(nullptr, 10000, "Parlance", wxDefaultPosition, wxSize(790, 580));
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    }

    // Asks for a client size and waits until the window has been laid out at it.
    void Resize(wxSize client) {
        frame->SetClientSize(client);
        Settle();
        ASSERT_TRUE(WaitFor([&] { return frame->GetClientSize() == client; }));
        HandleQueuedEvents();
    }

    void TearDown() override { DestroyAndWait(frame); }

    TempDir folder;
    frmmain* frame = nullptr;
};

// Opened as start-up opens it: under a window manager the toolkit used to lay the window out
// at two pixels wide first, where the borders got no room at all.
TEST_F(Fillers, CoverTheirPlaceFromTheFirstShowAtEverySize) {
    Open({});
    const wxSize least = frame->GetMinClientSize();
    for (const wxSize client : {frame->GetClientSize(), wxSize(1000, 700), least,
                                wxSize(least.x + 1, least.y + 1), wxSize(900, 650)}) {
        SCOPED_TRACE(testing::Message() << client.x << "x" << client.y);
        if (client != frame->GetClientSize()) Resize(client);
        for (const Filler& f : FillersOf(frame)) {
            const wxSize size = f.picture->GetSize();
            ASSERT_GT(size.x, 0) << f.file;
            ASSERT_GT(size.y, 0) << f.file;
            const wxBitmap shown = f.picture->GetBitmap();
            ASSERT_TRUE(shown.IsOk()) << f.file;
            EXPECT_EQ(shown.GetLogicalSize(), size) << f.file;
        }
    }
}

TEST_F(Fillers, MissingPicturesLeaveTheirPlaceEmptyAndTheWindowWorking) {
    Open({"l2.png", "r_top2.png", "r_mid2.png", "r_bot1.png"});
    for (const wxSize client : {wxSize(1000, 700), wxSize(800, 600), wxSize(1100, 760)}) {
        SCOPED_TRACE(testing::Message() << client.x << "x" << client.y);
        Resize(client);
        for (const Filler& f : FillersOf(frame)) EXPECT_FALSE(f.picture->GetBitmap().IsOk());
    }
    // The pictures beside them are still there.
    EXPECT_TRUE(frame->btn_play->GetBitmap().IsOk());
}

}  // namespace
