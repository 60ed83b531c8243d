// The first Play after start-up with a Piper voice: the footer under the voice buttons says
// "Loading voice…" while Piper's helper starts and loads the voice, until the first word, which
// is marked after it has gone. An in-process voice never shows it. The real main window under
// the window manager, the real piper-tts and voices of the test data folder.
#include <gtest/gtest.h>

#include <vector>

#include <wx/arrstr.h>

#include "base/globals.h"
#include "speech/clsmactts.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/common/editor_font.h"
#include "ui/common/speaker_choice.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"

namespace {

const wxString kLoading = wxString::FromUTF8("Loading voice\u2026");
const wxString kLjspeechName =
    wxString::FromUTF8("Piper \u2014 English (United States), ljspeech, medium");

// What the window showed at one look: the footer's words and the word marked.
struct Look {
    wxString footer;
    wxString marked;
};

class LoadingVoice : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(folder.Path());
        UseProgramFolder(folder.Path());
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        ASSERT_TRUE(WaitFor([&] {
            return frame->IsShownOnScreen() &&
                   frame->choice_speaker->GetCount() == clsvoice().voices->entries.size();
        }));
    }
    void TearDown() override {
        frame->OnStopClick();
        DestroyAndWait(frame);
    }

    void Choose(const wxString& name) {
        const int index = frame->choice_speaker->FindString(name, true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        frame->choice_speaker->SetSelection(index);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
        chosen.SetEventObject(frame->choice_speaker);
        chosen.SetInt(index);
        frame->choice_speaker->ProcessWindowEvent(chosen);
        ASSERT_EQ(g_readerindex, index);
    }

    // Reads `text` to its end, looking at the window at every turn of the event loop; the
    // looks where something changed.
    std::vector<Look> ReadAndWatch(const wxString& text) {
        frame->editor->ProgramSetText(text, true);
        frame->editor->SetCharInsertionPoint(0);
        frame->OnPlayClick();
        std::vector<Look> looks;
        EXPECT_TRUE(WaitFor([&] {
            long from = 0, to = 0;
            frame->editor->WordMark(&from, &to);
            const Look now = {frame->FooterCaption(), frame->editor->CharRange(from, to)};
            if (looks.empty() || looks.back().footer != now.footer ||
                looks.back().marked != now.marked)
                looks.push_back(now);
            return frame->isidle == 1;
        }));
        return looks;
    }

    TempDir folder;
    frmmain* frame = nullptr;
};

TEST_F(LoadingVoice, TheFirstPiperReadingSaysLoadingVoiceUntilItsFirstWordIsMarked) {
    // An espeak-ng voice is there at once: no loading is ever shown for it.
    const std::vector<Look> espeak = ReadAndWatch("Nothing to load for this one.");
    bool espeakMarked = false;
    for (const Look& look : espeak) {
        EXPECT_NE(look.footer, kLoading);
        espeakMarked = espeakMarked || !look.marked.empty();
    }
    EXPECT_TRUE(espeakMarked);

    Choose(kLjspeechName);
    const wxString normal = frame->FooterCaption();
    EXPECT_EQ(normal, "Voices by Piper");
    const std::vector<Look> piper =
        ReadAndWatch("Natural voices take a moment. Then they read on.");
    size_t loadingFrom = piper.size(), firstWord = piper.size();
    for (size_t i = 0; i < piper.size(); ++i) {
        if (piper[i].footer == kLoading && loadingFrom == piper.size()) loadingFrom = i;
        if (!piper[i].marked.empty() && firstWord == piper.size()) firstWord = i;
    }
    ASSERT_LT(loadingFrom, piper.size()) << "\"Loading voice…\" never showed";
    ASSERT_LT(firstWord, piper.size()) << "no word was marked";
    EXPECT_LT(loadingFrom, firstWord);
    // The silent sink plays fast: a tick may fall after the first word; what is marked is a
    // word of the text all the same.
    const wxArrayString words = wxSplit("Natural voices take a moment Then they read on", ' ');
    EXPECT_NE(words.Index(piper[firstWord].marked), wxNOT_FOUND) << piper[firstWord].marked;
    // From the first word on the footer says what it said before Play.
    for (size_t i = firstWord; i < piper.size(); ++i) EXPECT_EQ(piper[i].footer, normal) << i;
    EXPECT_EQ(frame->FooterCaption(), normal);

    // The helper and its voice stay: the next reading does not load again.
    for (const Look& look : ReadAndWatch("Warm now.")) EXPECT_NE(look.footer, kLoading);
}

}  // namespace
