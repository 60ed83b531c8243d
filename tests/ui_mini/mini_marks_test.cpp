// The MiniBoard reading a text with tags and a listed word, with the real engine on the silent
// sink: at every word its text panel marks exactly that word of the text as captured.
#include <string>
#include <utility>
#include <vector>

#include <wx/uiaction.h>

#include "pronunciation/pronunciation_store.h"
#include "speech/text_units.h"
#include "ui/common/vox_event.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/gui_test.h"
#include "tests/ui_mini/mini_fixture.h"
#include "ui/common/window_globals.h"
#include "ui/mini/mini_text_box.h"

namespace {

// Sits in front of the MiniBoard: hands it every notification, applies the highlight at once
// and notes what its text panel marks.
class MiniMarkRecorder : public wxEvtHandler {
  public:
    explicit MiniMarkRecorder(frmmini* mini) : m_mini(mini) {
        Bind(VOX_EVENT_ID_ALL, &MiniMarkRecorder::OnVox, this);
    }
    std::vector<std::pair<long, long>> marks;
    bool done = false;

  private:
    void OnVox(VoxEvent& event) {
        m_mini->VoxEventProgress(event);
        if (event.kind == 2) done = true;
        if (event.kind != 1) return;
        m_mini->wordhl(g_wordhl_pos, g_wordhl_len);
        marks.push_back({m_mini->TextBox()->MarkStart(), m_mini->TextBox()->MarkEnd()});
    }
    frmmini* m_mini;
};

class MiniReadingMarks : public MiniBoardTest {
  protected:
    void SetUp() override {
        MiniBoardTest::SetUp();
        saved = std::vector<WordPair>(WordReplace, WordReplace + WordReplaceLen);
        while (WordReplaceLen > 0) DeleteWordPE(0);
        ModifyWordPE(-1, "GPL", "General Public License");
    }
    void TearDown() override {
        while (WordReplaceLen > 0) DeleteWordPE(0);
        for (const WordPair& p : saved) ModifyWordPE(-1, p.find, p.replace);
        MiniBoardTest::TearDown();
    }
    std::vector<WordPair> saved;
};

TEST_F(MiniReadingMarks, EachWordIsMarkedInTheCapturedTextAndTagsNever) {
    frmmini* board = OpenMini();
    ASSERT_NE(board, nullptr);
    MiniMarkRecorder recorder(board);
    board->PushEventHandler(&recorder);
    // "General Public License" marks "GPL" once; the tag is 4-13.
    board->OnPlayClick("Use \\Pau=200\\the gpl.");
    EXPECT_TRUE(WaitFor([&] { return recorder.done; }, 60000)) << "reading never ended";
    board->PopEventHandler();
    const std::vector<std::pair<long, long>> expected = {{0, 3}, {13, 16}, {17, 20}};
    EXPECT_EQ(recorder.marks, expected);
}

TEST_F(MiniReadingMarks, StepButtonsOnTheTextPanelMoveTheReadingByClicks) {
    WriteSettings("true");
    frmmini* board = OpenMini();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->IsTextShown());
    MiniMarkRecorder recorder(board);
    board->PushEventHandler(&recorder);
    const wxString text =
        "Alpha one goes first. Bravo two comes next. Charlie three is here. Delta four follows "
        "on. Echo five is fifth. Foxtrot six is sixth.";
    const std::wstring& wide = text.ToStdWstring();
    const std::vector<size_t> starts =
        UnitStarts(std::u32string(wide.data(), wide.data() + wide.length()), TextUnit::Sentence);
    board->OnPlayClick(text);
    ASSERT_TRUE(WaitFor(
        [&] { return !recorder.marks.empty() && recorder.marks.back().first >= long(starts[3]); }));
    const long heard = recorder.marks.back().first;
    ASSERT_LT(heard, long(starts[4])) << "the reading ran on too far to test";
    // Two clicks on "Previous sentence", quicker than the engine starts again.
    auto* back = static_cast<wxWindow*>(board->FindWindow(10125));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsShownOnScreen());
    const wxPoint at = back->GetScreenRect().GetPosition() + wxPoint(14, 9);
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    Settle();
    const size_t before = recorder.marks.size();
    sim.MouseClick();
    sim.MouseClick();
    Settle();
    EXPECT_EQ(board->ReadingBase(), long(starts[1]));
    ASSERT_TRUE(WaitFor([&] {
        for (size_t i = before; i < recorder.marks.size(); ++i)
            if (recorder.marks[i].first == long(starts[1])) return true;
        return recorder.done;
    }));
    EXPECT_FALSE(recorder.done) << "the reading ended instead of going back";
    // "Next paragraph" on the only paragraph goes nowhere: the reading goes on.
    board->StepReading(TextUnit::Paragraph, 1);
    EXPECT_EQ(board->ReadingBase(), long(starts[1]));
    clsvoice().Stop();
    board->OnStopClick();
    board->PopEventHandler();
}

}  // namespace
