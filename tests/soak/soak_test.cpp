// Play, Pause, Resume, Stop, Save Audio, speed and speaker changes on the real main window in
// random order, with the real engine on the silent sink: nothing crashes, no notification of a
// stopped text reaches the window, and memory stays flat over the rounds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/scrolbar.h>
#include <wx/utils.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/file_chooser.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"

namespace {

int Rounds() {
    const char* env = std::getenv("PARLANCE_SOAK_ROUNDS");
    const int rounds = env ? std::atoi(env) : 0;
    return rounds > 0 ? rounds : 50;
}

long ResidentKb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Sits in front of the window and sorts every reading notification by the text it belongs to.
class DeliveryWatch : public wxEvtHandler {
  public:
    DeliveryWatch() { Bind(VOX_EVENT_ID_ALL, &DeliveryWatch::OnVox, this); }

    uint64_t reading = 0;  // generation of the text the window reads now; 0 when none
    long words = 0;
    long ends = 0;
    long stale = 0;

  private:
    void OnVox(VoxEvent& event) {
        if (event.kind == 1 || event.kind == 2) {
            const uint64_t generation = clsmactts::DeliveringGeneration();
            if (reading == 0 || generation != reading) {
                ++stale;
                ADD_FAILURE() << "kind " << event.kind << " of generation " << generation
                              << " reached the window while reading " << reading;
            }
            if (event.kind == 1) ++words;
            if (event.kind == 2) {
                ++ends;
                reading = 0;
            }
        }
        event.Skip();
    }
};

// Answers Save Audio's dialog with a file in the test's folder.
class SaveAnswer : public wxModalDialogHook {
  public:
    explicit SaveAnswer(std::string path) : m_path(std::move(path)) { Register(); }
    ~SaveAnswer() override { Unregister(); }

  protected:
    int Enter(wxDialog* dialog) override {
        auto* save = dynamic_cast<wxFileDialog*>(dialog);
        if (!save) return wxID_CANCEL;
        ChooseInFileDialog(save, wxString::FromUTF8(m_path));
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

  private:
    std::string m_path;
};

const char* kText =
    "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs. "
    "How vexingly quick daft zebras jump! Sphinx of black quartz, judge my vow. "
    "The five boxing wizards jump quickly, and a wizard's job is to vex chumps quickly in fog.";

TEST(Soak, ReadingControlsInRandomOrder) {
    TempDir program;
    CopyProgramFolder(program.Path());
    UseProgramFolder(program.Path());
    TempDir out;
    g_readerindex = 0;
    g_speed = 0;
    ReadFontStyle();
    auto* frame = new frmmain(nullptr);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    // The whole speaker list follows the first paint.
    const size_t installed = clsvoice().voices ? clsvoice().voices->entries.size() : 0;
    ASSERT_TRUE(WaitFor([&] { return frame->choice_speaker->GetCount() == installed; }));
    DeliveryWatch watch;
    frame->PushEventHandler(&watch);
    SaveAnswer answer(out.File("soak.aiff"));
    const int voices = static_cast<int>(frame->choice_speaker->GetCount());
    ASSERT_GT(voices, 1);

    const int rounds = Rounds();
    const unsigned seed = 20261215;
    std::mt19937 random(seed);
    enum Action { Play, Pause, Resume, Stop, SaveAudio, Speed, Speaker, SpeedKey, SpeakerKey };
    // Reading controls more often than settings; exports less, each one reads the whole text.
    std::discrete_distribution<int> action({10, 3, 3, 2, 1, 2, 2, 2, 2});
    std::uniform_int_distribution<int> pauseMs(20, 300);
    long done[SpeakerKey + 1] = {};
    long rss100 = 0;
    long rssLast = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int a = action(random);
        switch (a) {
            case Play:
                if (frame->isidle && frame->ispause) {
                    frame->OnPlayClick();  // the Play button of a paused window resumes
                    ++done[Resume];
                } else if (frame->isidle) {
                    // A stopped window reads a fresh text: short ones end by themselves.
                    frame->editor->ProgramSetText(random() % 2 ? kText : "A short one.", true);
                    frame->editor->SetCharInsertionPoint(0);
                    frame->OnPlayClick();
                    watch.reading = clsvoice().SpeakingGeneration();
                    ++done[a];
                }
                break;
            case Pause:
                frame->OnPauseClick();
                ++done[a];
                break;
            case Resume:
                if (frame->ispause && frame->isidle) {
                    frame->OnPlayClick();
                    ++done[a];
                }
                break;
            case Stop:
                frame->OnStopClick();
                watch.reading = 0;
                ++done[a];
                break;
            case SaveAudio:
                frame->OnMp3Click();
                watch.reading = clsvoice().SpeakingGeneration();
                ++done[a];
                break;
            case Speed: {
                frame->sbar_speed->SetThumbPosition(static_cast<int>(random() % 21));
                wxScrollEvent moved(wxEVT_SCROLL_THUMBRELEASE, ID_SBAR_SPEED);
                frame->OnSbarSpeedScroll(moved);
                ++done[a];
                break;
            }
            case Speaker: {
                frame->choice_speaker->SetSelection(static_cast<int>(random() % voices));
                wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
                frame->OnChoiceSpeakerSelected(chosen);
                ++done[a];
                break;
            }
            case SpeedKey:  // the hotkeys change speed and speaker while speaking
                DeliverVoxKind(random() % 2 ? 14 : 15);
                ++done[a];
                break;
            case SpeakerKey:
                DeliverVoxKind(16);
                ++done[a];
                break;
        }
        // Half the time the next action comes while notifications wait in the event queue, as
        // when a busy window answers a click late: those of a stopped text must be dropped.
        // These are the user's pace between actions, not waits for anything.
        if (random() % 2)
            PumpFor(pauseMs(random));
        else
            wxMilliSleep(pauseMs(random));
        if (round == 100) rss100 = ResidentKb();
        if (round % 100 == 0 || round == rounds) {
            rssLast = ResidentKb();
            std::printf("round %d: resident %ld kB, %ld words, %ld ends, %ld stale\n", round,
                        rssLast, watch.words, watch.ends, watch.stale);
            std::fflush(stdout);
        }
    }
    // After all that, a fresh reading is read and still ends by itself.
    frame->OnStopClick();
    watch.reading = 0;
    const long endsBefore = watch.ends;
    const long wordsBefore = watch.words;
    frame->editor->ProgramSetText("A short one.", true);
    frame->editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    watch.reading = clsvoice().SpeakingGeneration();
    EXPECT_TRUE(WaitFor([&] { return watch.ends > endsBefore; })) << "the last reading never ended";
    EXPECT_GT(watch.words, wordsBefore) << "the last reading was not read";
    std::printf(
        "play %ld, pause %ld, resume %ld, stop %ld, save audio %ld, speed %ld, speaker %ld, "
        "speed keys %ld, speaker keys %ld\n",
        done[Play], done[Pause], done[Resume], done[Stop], done[SaveAudio], done[Speed],
        done[Speaker], done[SpeedKey], done[SpeakerKey]);

    std::printf("%ld words and %ld ends reached the window\n", watch.words, watch.ends);
    EXPECT_EQ(watch.stale, 0);
    if (rounds >= 200) {
        std::printf("resident at round 100: %ld kB, at round %d: %ld kB\n", rss100, rounds,
                    rssLast);
        EXPECT_LE(rssLast - rss100, 5 * 1024) << "memory grows with the rounds";
    }
    frame->PopEventHandler();
    DestroyAndWait(frame);
}

}  // namespace
