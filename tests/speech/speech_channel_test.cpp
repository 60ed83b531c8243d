#include <gtest/gtest.h>

#include <memory>

#include "speech/clsmactts.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"

namespace {

class SpeechChannel : public ::testing::Test {
  protected:
    void SetUp() override {
        recorder = std::make_unique<SpeechRecorder>();
        clsvoice.SetVoice(0);
        clsvoice.SetRate(10);
    }
    void TearDown() override {
        clsvoice.Stop();
        PumpFor(50);
        recorder.reset();
    }
    bool WaitDone(int timeoutMs = 30000) {
        return WaitFor([&] { return recorder->Count(2) > 0; }, timeoutMs);
    }
    std::unique_ptr<SpeechRecorder> recorder;
};

std::vector<wxString> WordsOf(const wxString& text, const std::vector<Heard>& words) {
    std::vector<wxString> out;
    for (const Heard& w : words) out.push_back(text.Mid(w.pos, w.len));
    return out;
}

TEST_F(SpeechChannel, WordsOfAccentedTextSelectExactlyTheirWords) {
    wxString text = wxString::FromUTF8("Hello café world, naïve test.");
    clsvoice.Speak(text, 0);
    ASSERT_TRUE(WaitDone());
    std::vector<wxString> expected = {"Hello", wxString::FromUTF8("café"), "world",
                                      wxString::FromUTF8("naïve"), "test"};
    EXPECT_EQ(WordsOf(text, recorder->Words()), expected);
    EXPECT_EQ(recorder->Count(2), 1);
    EXPECT_FALSE(recorder->off_gui_thread);
}

}  // namespace
