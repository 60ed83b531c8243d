// The MiniBoard reading a text with tags and a listed word, with the real engine on the silent
// sink: at every word its text panel marks exactly that word of the text as captured.
#include <utility>
#include <vector>

#include "pronunciation/pronunciation_store.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/gui_test.h"
#include "tests/ui_mini/mini_fixture.h"
#include "ui/main/main_globals.h"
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

}  // namespace
