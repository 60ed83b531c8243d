// What the main window shows of a text as it opens: its start, with the insertion point there,
// whatever the view showed before (the end of appended text, the end of the last document).
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"
#include "ui/common/reading_text.h"
#include "ui/main/text_loading.h"

namespace {

class OpeningView : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(folder.Path());
        UseProgramFolder(folder.Path());
        ReadFontStyle();
        // Large enough that the welcome text does not fit in the window.
        g_font.SetPointSize(28);
        frame = new frmmain(nullptr, 10000, "Parlance", wxDefaultPosition, wxSize(790, 580));
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
        editor = frame->editor;
        HandleQueuedEvents();
    }
    void TearDown() override {
        DestroyAndWait(frame);
        ReadFontStyle();
    }

    // Lines as drawn (wrapped), against the lines the view has room for.
    bool Overflows() const {
        return editor->VisibleFromDocLine(editor->GetLineCount()) > editor->LinesOnScreen();
    }

    void ExpectStartInView() {
        EXPECT_EQ(editor->CharInsertionPoint(), 0);
        EXPECT_EQ(editor->GetFirstVisibleLine(), 0);
        EXPECT_EQ(editor->GetXOffset(), 0);
    }

    TempDir folder;
    frmmain* frame = nullptr;
    EditorBox* editor = nullptr;
};

TEST_F(OpeningView, WelcomeTextOpensAtItsFirstLine) {
    ASSERT_EQ(editor->GetText(), WelcomeText());
    ASSERT_TRUE(Overflows()) << "the welcome text fits: nothing to scroll";
    ExpectStartInView();
}

TEST_F(OpeningView, DocumentOpensAtItsStartWhereverTheViewWas) {
    std::string big;
    for (int i = 1; i <= 400; ++i) big += "Paragraph " + std::to_string(i) + "\n\n";
    const std::string path = folder.File("big.txt");
    WriteTextFile(path, big);

    const struct {
        const char* before;
        void (*setUp)(EditorBox*);
    } cases[] = {
        {"the welcome text", [](EditorBox*) {}},
        {"the end of a long text, caret there",
         [](EditorBox* e) {
             e->ProgramSetText(wxString('x', 20) + wxString("\nline", 300) + " last", true);
             e->GotoPos(e->GetLength());
         }},
        {"the middle of a long text, caret at its start",
         [](EditorBox* e) {
             e->ProgramSetText(wxString("\nline", 300), true);
             e->SetFirstVisibleLine(150);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        c.setUp(editor);
        HandleQueuedEvents();
        ASSERT_EQ(LoadTextIntoEditor(frame, editor, wxString::FromUTF8(path)),
                  TextLoadResult::Loaded);
        HandleQueuedEvents();
        ASSERT_TRUE(editor->GetText().StartsWith("Paragraph 1\n"));
        ASSERT_TRUE(Overflows());
        ExpectStartInView();
        EXPECT_EQ(editor->GetLineText(editor->GetFirstVisibleLine()), "Paragraph 1");
    }
}

}  // namespace

namespace {

// A document too large to wrap as a whole while the window idles: what is shown is still laid
// out with its wrapped lines, wherever the view goes.
TEST_F(OpeningView, LargeDocumentIsWrappedWhereItIsShown) {
    std::string big;
    const std::string paragraph =
        std::string(
            "Every paragraph here is long enough to wrap over several lines of the "
            "editor at its width, so the view has to know how many lines it takes. ") +
        "It goes on with a second sentence that adds some more words to it.\n";
    int paragraphs = 0;
    while (big.size() < (3u << 20)) {
        big += std::to_string(++paragraphs) + " " + paragraph;
    }
    const std::string path = folder.File("large.txt");
    WriteTextFile(path, big);
    ASSERT_EQ(LoadTextIntoEditor(frame, editor, wxString::FromUTF8(path)), TextLoadResult::Loaded);
    HandleQueuedEvents();
    const int first = 0, middle = paragraphs / 2, last = paragraphs - 1;
    EXPECT_GT(editor->WrapCount(first), 1);
    for (int line : {middle, last}) {
        SCOPED_TRACE(line);
        // As the reading's marker shows a word: its line comes into view, wrapped.
        // The text is ASCII: characters and bytes count alike.
        const long word = editor->PositionFromLine(line);
        editor->ShowChars(word, word + 2);
        HandleQueuedEvents();
        EXPECT_GT(editor->WrapCount(line), 1);
        const int shown = editor->VisibleFromDocLine(line);
        EXPECT_GE(shown, editor->GetFirstVisibleLine());
        EXPECT_LT(shown, editor->GetFirstVisibleLine() + editor->LinesOnScreen());
        // The text at the caret's place is the line's own.
        EXPECT_TRUE(editor->GetLineText(line).StartsWith(std::to_string(line + 1) + " Every"));
    }
}

}  // namespace
