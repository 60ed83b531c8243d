// The Get Voices window in a real window under the window manager, with the real catalogue,
// downloads and Piper environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "platform/piper/piper_paths.h"
#include "platform/piper/piper_voice_store.h"
#include "tests/piper/piper_test_data.h"
#include "tests/support/gui_test.h"
#include "ui/voices/frmgetvoices.h"

namespace fs = std::filesystem;

namespace {

const char kLjspeech[] = "en_US-ljspeech-medium";
const char kJohn[] = "en_US-john-medium";

// Clicks a button with the pointer, as a user does.
void Click(wxWindow* button) {
    ASSERT_TRUE(button->IsEnabled());
    const wxPoint centre =
        button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(centre);
    Settle();
    sim.MouseClick();
    Settle();
}

class GetVoicesWindow : public ::testing::Test {
  protected:
    void TearDown() override {
        if (window) window->Destroy();
        HandleQueuedEvents();
    }

    // Opens the window and waits until nothing runs in it (the licence of a pick, say).
    void Open() {
        window = new frmgetvoices(nullptr);
        window->Show();
        ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
        Settle();
    }

    void Pick(const std::string& key) {
        ASSERT_TRUE(window->PickVoice(key));
        ASSERT_TRUE(WaitFor([&] { return !window->Busy(); }));
        Settle();
    }

    frmgetvoices* window = nullptr;
};

}  // namespace

TEST_F(GetVoicesWindow, ShowsTheCatalogueByLanguageWithLicenceAndInstalledState) {
    PiperTestData data;
    data.CopyVoice(kJohn, kJohn, true);
    data.CopyVoice(kJohn, "my-own-voice");
    Open();
    const std::vector<std::string> shown = window->ShownVoices();
    EXPECT_GT(shown.size(), 150u);
    for (const char* key :
         {kLjspeech, kJohn, "en_GB-cori-high", "de_DE-thorsten-medium", "my-own-voice"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), key), shown.end()) << key;
    EXPECT_EQ(window->InstalledText(kJohn), "installed");
    EXPECT_EQ(window->InstalledText("my-own-voice"), "installed");
    EXPECT_EQ(window->InstalledText(kLjspeech), "");
    EXPECT_FALSE(window->m_setup->IsShown());

    // The licence is there before anything is downloaded.
    Pick(kLjspeech);
    EXPECT_EQ(window->m_licence->GetLabel(), "Licence: public domain");
    EXPECT_NE(
        window->m_details->GetLabel().Find("English (United States), medium quality, 63.5 MB"),
        wxNOT_FOUND)
        << window->m_details->GetLabel();
    EXPECT_TRUE(window->m_install->IsEnabled());
    EXPECT_FALSE(window->m_remove->IsEnabled());
    EXPECT_FALSE(window->m_cancel->IsEnabled());
    Pick(kJohn);
    EXPECT_FALSE(window->m_install->IsEnabled());
    EXPECT_TRUE(window->m_remove->IsEnabled());
}

TEST_F(GetVoicesWindow, InstallsWithProgressThroughToInstalledAndRemoves) {
    PiperTestData data;
    Open();
    Pick(kLjspeech);
    Click(window->m_install);
    bool sawProgress = false, sawCancel = false;
    ASSERT_TRUE(WaitFor([&] {
        if (window->Busy() && window->m_gauge->GetValue() > 0 && window->m_gauge->GetValue() < 900)
            sawProgress = true;
        if (window->Busy() && window->m_cancel->IsEnabled()) sawCancel = true;
        return !window->Busy() && window->InstalledText(kLjspeech) == "installed";
    }));
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(sawCancel);
    EXPECT_NE(window->m_step->GetLabel().Find("is installed"), wxNOT_FOUND)
        << window->m_step->GetLabel();
    EXPECT_EQ(PiperVoiceStore::Installed(), std::vector<std::string>{kLjspeech});
    EXPECT_TRUE(fs::exists(PiperAlignedModel(kLjspeech)));
    EXPECT_TRUE(window->m_remove->IsEnabled());
    EXPECT_FALSE(window->m_install->IsEnabled());

    Click(window->m_remove);
    ASSERT_TRUE(WaitFor([&] { return window->InstalledText(kLjspeech).empty(); }));
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
    EXPECT_FALSE(fs::exists(PiperAlignedModel(kLjspeech)));
    EXPECT_FALSE(fs::exists(data.Voices() + "/" + std::string(kLjspeech) + ".onnx"));
    EXPECT_TRUE(window->m_install->IsEnabled());
}

TEST_F(GetVoicesWindow, CancelStopsAnInstallAndNothingIsListed) {
    PiperTestData data;
    Open();
    Pick(kJohn);
    Click(window->m_install);
    ASSERT_TRUE(WaitFor([&] { return window->m_gauge->GetValue() > 0 || !window->Busy(); }));
    ASSERT_TRUE(window->Busy()) << "the download ended before Cancel could be pressed";
    Click(window->m_cancel);
    ASSERT_TRUE(WaitFor([&] { return !window->Busy(); }));
    EXPECT_EQ(window->m_step->GetLabel(), "Cancelled.");
    EXPECT_EQ(window->InstalledText(kJohn), "");
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
    EXPECT_TRUE(window->m_install->IsEnabled());
}

TEST_F(GetVoicesWindow, WithoutTheEngineItSaysWhatIsMissingAndOffersToInstallIt) {
    PiperTestData data(false);
    Open();
    EXPECT_NE(window->m_state->GetLabel().Find("not installed yet"), wxNOT_FOUND)
        << window->m_state->GetLabel();
    EXPECT_TRUE(window->m_setup->IsShownOnScreen());
    EXPECT_TRUE(window->m_setup->IsEnabled());
    // The catalogue fetched before is shown, but nothing can be installed without the engine.
    Pick(kLjspeech);
    EXPECT_FALSE(window->m_install->IsEnabled());
}
