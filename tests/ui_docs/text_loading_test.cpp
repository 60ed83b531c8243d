// Opening a text file into the editor on a worker thread: the window's events go on while the
// text loads, Cancel keeps the old text, and the loaded text is the file's text.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/resource.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include "documents/text_limit.h"
#include "tests/documents/capped_child.h"
#include "tests/support/gui_test.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/common/message_caption.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "documents/text_file.h"
#include "ui/main/text_loading.h"

namespace {

class TextLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "loading");
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
        editor->ProgramSetText("The old text", true);
    }
    void TearDown() override { DestroyAndWait(frame); }
    std::string Text() const {
        const wxCharBuffer bytes = editor->GetTextRaw();
        return std::string(bytes.data(), bytes.length());
    }
    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
    TempDir dir;
};

// Counts timer ticks on the GUI thread; the reading thread waits on them.
class Ticks : public wxTimer {
  public:
    void Notify() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        changed.notify_all();
    }
    // Waits (on the reading thread) until the GUI thread has ticked `n` more times; false when
    // the event loop never ran them.
    bool WaitForMore(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        const int target = count + n;
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return count >= target; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// The progress dialog open now, if any.
wxProgressDialog* OpenProgressDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxProgressDialog*>(w))
            if (dialog->IsShown()) return dialog;
    return nullptr;
}

TEST_F(TextLoading, LoadsTheFilesTextWithRightToLeftWordsAndNoUndo) {
    // Two blocks and more, CR LF line ends, a Hebrew word across nothing but its own blanks.
    std::string bytes;
    while (bytes.size() < (5u << 20))
        bytes += "Plain words and \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d here.\r\n";
    WriteTextFile(dir.File("long.txt"), bytes);
    std::string expected;
    ASSERT_TRUE(ReadTextDocument(dir.File("long.txt"), expected));

    int error = -1;
    EXPECT_EQ(LoadTextIntoEditor(frame, editor, dir.File("long.txt"), &error),
              TextLoadResult::Loaded);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(Text() == expected);
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_EQ(editor->CharInsertionPoint(), 0);
    // Characters, not bytes: the document speaks UTF-8 like the editor's own.
    EXPECT_EQ(editor->CharCount(), static_cast<long>(wxString::FromUTF8(expected).length()));
    // The right-to-left word has its own indicator (8) in the loaded text as in typed text.
    const int hebrew = static_cast<int>(expected.find("\xd7\xa9"));
    EXPECT_TRUE(editor->IndicatorValueAt(8, hebrew));
    EXPECT_FALSE(editor->IndicatorValueAt(8, 0));
    // It edits like any text.
    editor->AddText("x");
    EXPECT_TRUE(editor->CanUndo());
}

TEST_F(TextLoading, WindowEventsRunWhileTheTextLoads) {
    Ticks ticks;
    ticks.Start(5);
    bool ranDuring = true;
    TextLoadOptions options;
    options.showAfterMs = 60000;  // no dialog: the window itself must keep answering
    options.read = [&](const TextBlockSink& sink, int*) {
        std::string block = "first block ";
        sink(block, 1, 3);
        // The reading goes on only once the GUI thread has run timer events meanwhile.
        ranDuring = ticks.WaitForMore(3);
        block = "second block\n";
        sink(block, 3, 3);
        return 1;
    };
    EXPECT_EQ(LoadTextIntoEditor(frame, editor, "made-up.txt", nullptr, options),
              TextLoadResult::Loaded);
    ticks.Stop();
    EXPECT_TRUE(ranDuring) << "the event loop stood still while the text loaded";
    EXPECT_EQ(Text(), "first block second block\n");
}

TEST_F(TextLoading, CancelInTheProgressDialogKeepsTheOldText) {
    // Presses Cancel on the progress dialog once it shows.
    wxTimer presser;
    bool pressed = false;
    presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxProgressDialog* dialog = OpenProgressDialog();
        if (!dialog || pressed) return;
        auto* cancel = wxDynamicCast(dialog->FindWindow(wxID_CANCEL), wxButton);
        if (!cancel) return;
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->ProcessWindowEvent(click);
        pressed = true;
    });
    presser.Start(10);
    std::atomic<int> blocks{0};
    TextLoadOptions options;
    options.showAfterMs = 0;
    // Sends text until told to stop; a load that ran on to the end would be a failure here.
    options.read = [&](const TextBlockSink& sink, int*) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            std::string block(4096, 'n');
            ++blocks;
            if (!sink(block, 1, 2)) return 0;
            std::this_thread::yield();
        }
        return 1;
    };
    editor->SetDocModified(true);
    EXPECT_EQ(LoadTextIntoEditor(frame, editor, "made-up.txt", nullptr, options),
              TextLoadResult::Cancelled);
    presser.Stop();
    EXPECT_TRUE(pressed);
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(Text(), "The old text");
    EXPECT_TRUE(editor->IsDocModified());
    EXPECT_EQ(OpenProgressDialog(), nullptr);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(TextLoading, FailuresLeaveTheOldTextAndSayWhy) {
    int error = 0;
    EXPECT_EQ(LoadTextIntoEditor(frame, editor, dir.File("missing.txt"), &error),
              TextLoadResult::Failed);
    EXPECT_EQ(error, ENOENT);
    TextLoadOptions options;
    options.read = [](const TextBlockSink& sink, int* e) {
        std::string block = "half";
        sink(block, 1, 2);
        *e = EIO;
        return -1;
    };
    EXPECT_EQ(LoadTextIntoEditor(frame, editor, "made-up.txt", &error, options),
              TextLoadResult::Failed);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(Text(), "The old text");
}

// Caps the address space of this process at what it uses now and `extraBytes` more, for the
// life of the object.
class AddressCap {
  public:
    explicit AddressCap(size_t extraBytes) {
        ::getrlimit(RLIMIT_AS, &before_);
        if (AddressCapUnavailable()) return;
        size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t cap = pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) + extraBytes;
        const rlimit limit{cap, before_.rlim_max};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressCap() { ::setrlimit(RLIMIT_AS, &before_); }

  private:
    rlimit before_{};
};

TEST_F(TextLoading, AFileOverTheTextCapIsRefusedWithAMessageAndTheOldTextStays) {
    const std::string big = dir.File("huge.txt");
    {
        std::ofstream out(big, std::ios::binary);
        out << "Words at the start.\n";
    }
    std::filesystem::resize_file(big, kMaxDocumentText + 1);  // sparse: no room on the disk
    TextLoadResult result = TextLoadResult::Loaded;
    {
        // The editor's room for the text alone would be past this.
        AddressCap cap(size_t(192) << 20);
        wxTEST_DIALOG(result = OpenTextInEditor(frame, editor, wxString::FromUTF8(big)),
                      ExpectMessage(wxString::FromUTF8("Could not open \"" + big +
                                                       "\": the text is larger than 256 MiB, "
                                                       "more than Parlance can hold."),
                                    MessageCaption(), wxOK, wxID_OK));
    }
    EXPECT_EQ(result, TextLoadResult::Failed);
    EXPECT_EQ(Text(), "The old text");
    EXPECT_TRUE(frame->IsEnabled());
    // The window goes on: a file that fits opens.
    WriteTextFile(dir.File("small.txt"), "Small enough.");
    EXPECT_EQ(LoadTextIntoEditor(frame, editor, dir.File("small.txt")), TextLoadResult::Loaded);
    EXPECT_EQ(Text(), "Small enough.\n");
}

}  // namespace
