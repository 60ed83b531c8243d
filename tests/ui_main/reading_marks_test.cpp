// The main window reading a text with tags and a listed word, with the real engine on the silent
// sink: at every word the marker covers exactly that word of the editor's own text.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/globals.h"
#include "pronunciation/pronunciation_store.h"
#include "ui/common/editor_font.h"
#include "settings/reading_switches.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"

namespace {

const wxColour kBlue(0, 0, 255);

// Sits in front of the main window: hands it every notification, then runs the highlight tick
// at once and notes what the marker covers.
class MarkRecorder : public wxEvtHandler {
  public:
    explicit MarkRecorder(frmmain* frame) : m_frame(frame) {
        Bind(VOX_EVENT_ID_ALL, &MarkRecorder::OnVox, this);
    }
    std::vector<std::pair<long, long>> marks;
    std::vector<bool> tagBlue;  // at each word: whether every tag character read so far is blue
    std::vector<std::pair<long, long>> tags;
    bool done = false;

  private:
    void OnVox(VoxEvent& event) {
        m_frame->VoxEventProgress(event);
        if (event.kind == 2) {
            done = true;
            return;
        }
        if (event.kind != 1) return;
        wxTimerEvent tick(*m_frame->hltimer);
        m_frame->OnTimerTick(tick);
        long from = -1, to = -1;
        m_frame->editor->WordMark(&from, &to);
        marks.push_back({from, to});
        bool blue = true;
        for (auto [s, e] : tags)
            if (e <= from)
                for (long i = s; i < e; ++i)
                    blue = blue && m_frame->editor->TextColourAt(i) == kBlue;
        tagBlue.push_back(blue);
    }
    frmmain* m_frame;
};

class ReadingMarks : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(folder.Path());
        UseProgramFolder(folder.Path());
        g_readerindex = 0;
        g_speed = 5;  // quick, and the speed tag goes on top of it
        ReadFontStyle();
        saved = std::vector<WordPair>(WordReplace, WordReplace + WordReplaceLen);
        while (WordReplaceLen > 0) DeleteWordPE(0);
        ModifyWordPE(-1, "gpl", "General Public License");
        frame = new frmmain(nullptr);
        frame->Show();
        EXPECT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
        Settle();
    }
    void TearDown() override {
        frame->OnStopClick();
        DestroyAndWait(frame);
        while (WordReplaceLen > 0) DeleteWordPE(0);
        for (const WordPair& p : saved) ModifyWordPE(-1, p.find, p.replace);
    }

    // Reads `text` from its start and returns the marked ranges, one per word notification.
    std::vector<std::pair<long, long>> Read(const wxString& text, MarkRecorder& recorder) {
        frame->editor->ProgramSetText(text, true);
        frame->editor->SetCharInsertionPoint(0);
        frame->PushEventHandler(&recorder);
        frame->OnPlayClick();
        EXPECT_TRUE(WaitFor([&] { return recorder.done; }, 60000)) << "reading never ended";
        frame->PopEventHandler();
        return recorder.marks;
    }

    TempDir folder;
    frmmain* frame = nullptr;
    std::vector<WordPair> saved;
};

TEST_F(ReadingMarks, EachWordIsMarkedInTheEditorsTextAndTagsNever) {
    const wxString text = "Say \\Pau=300\\the GPL now, \\RSpd=150\\quickly.";
    MarkRecorder recorder(frame);
    // "General Public License" marks "GPL" once; the two tags are 4-13 and 26-36.
    recorder.tags = {{4, 13}, {26, 36}};
    const std::vector<std::pair<long, long>> expected = {
        {0, 3}, {13, 16}, {17, 20}, {21, 24}, {36, 43}};
    EXPECT_EQ(Read(text, recorder), expected);
    for (size_t i = 0; i < recorder.tagBlue.size(); ++i)
        EXPECT_TRUE(recorder.tagBlue[i]) << "a tag before word " << i << " was not passed over";
}

TEST_F(ReadingMarks, WithBothSwitchesOffTheTextIsReadAsWritten) {
    WriteUsePronunciationList(false);
    WriteObeyTags(false);
    const wxString text = "the GPL \\Pau=300\\now";
    MarkRecorder recorder(frame);
    const std::vector<std::pair<long, long>> marks = Read(text, recorder);
    ASSERT_GE(marks.size(), 3u);
    EXPECT_EQ(marks[0], std::make_pair(0L, 3L));
    EXPECT_EQ(marks[1], std::make_pair(4L, 7L));  // "GPL" as written
    EXPECT_EQ(marks[2].first, 8) << "the tag is read out as text";
}

}  // namespace
