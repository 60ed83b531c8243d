// The recovery file follows the main editor: unsaved text a moment after each change, nothing
// once the text is saved, and nothing after the editor goes at the normal end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include <wx/frame.h>

#include "app/shell/recovery_file.h"
#include "app/shell/recovery_keeper.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/main/document_commands.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"

namespace {

class RecoveryKeeperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        frame = new wxFrame(nullptr, wxID_ANY, "document");
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
        gtxtbox = editor;
        opentxtfilename.clear();
        editor->ProgramSetText("Welcome", true);
        editor->SetDocModified(false);
    }
    void TearDown() override {
        keeper.reset();
        gtxtbox = nullptr;
        opentxtfilename.clear();
        DestroyAndWait(frame);
        ::unsetenv("XDG_STATE_HOME");
    }
    void Type(const char* text) {
        editor->DocumentEnd();
        editor->AddText(text);
        ASSERT_TRUE(editor->IsDocModified());
    }
    std::string Path() const { return state.File("parlance/unsaved-text.txt"); }
    bool Holds(const std::string& text) const {
        return FileExists(Path()) && ReadTextFile(Path()) == text;
    }

    TempDir state;
    TempDir files;
    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
    bool untitled = true;
    std::unique_ptr<RecoveryKeeper> keeper;
};

TEST_F(RecoveryKeeperTest, UnsavedTextIsWrittenAfterAPauseAndGoesOnceSaved) {
    keeper = std::make_unique<RecoveryKeeper>(editor);
    EXPECT_FALSE(FileExists(Path())) << "unmodified text needs no recovery";
    Type(" and more");
    ASSERT_TRUE(WaitFor([&] { return Holds("Welcome and more"); }));
    struct stat st;
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Type(", again");
    ASSERT_TRUE(WaitFor([&] { return Holds("Welcome and more, again"); }));

    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled),
                  ExpectFileDialog("Choose a file name", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                                   wxString::FromUTF8(files.File("letter.txt"))));
    ASSERT_FALSE(editor->IsDocModified());
    EXPECT_TRUE(WaitFor([&] { return !FileExists(Path()); })) << "the saved text stayed";
    EXPECT_EQ(ReadTextFile(files.File("letter.txt")), "Welcome and more, again");
}

TEST_F(RecoveryKeeperTest, KeepNowWritesAtOnceAndTheEditorsEndRemovesTheFile) {
    keeper = std::make_unique<RecoveryKeeper>(editor);
    Type(" typed");
    // Before the pause is over: an end from outside cannot wait for it.
    keeper->KeepNow();
    EXPECT_TRUE(Holds("Welcome typed"));
    frame->Destroy();
    frame = nullptr;
    HandleQueuedEvents();
    EXPECT_FALSE(FileExists(Path()));
    // Nothing is left to follow: a later KeepNow writes nothing.
    keeper->KeepNow();
    EXPECT_FALSE(FileExists(Path()));
}

TEST_F(RecoveryKeeperTest, TextModifiedBeforeTheKeeperStartsIsWrittenAtOnce) {
    // Restored text: the editor holds it, modified, when the keeper starts.
    Type(" restored");
    keeper = std::make_unique<RecoveryKeeper>(editor);
    EXPECT_TRUE(Holds("Welcome restored"));
}

}  // namespace
