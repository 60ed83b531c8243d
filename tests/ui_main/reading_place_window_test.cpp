// The main window keeps the place of each document opened from a file: the next window that
// opens the same, unchanged file puts the caret and the view there and says so in the footer;
// a changed file starts at the top. The reading itself is the real engine's, on the silent sink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/menu.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/document_place.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

const wxString kVoices = "Voices by eSpeak NG";

wxString U(const std::string& utf8) {
    return wxString::FromUTF8(utf8);
}

std::string Book(int chapters, bool headings) {
    std::string text = "A Book Read Aloud\n\n";
    for (int c = 1; c <= chapters; ++c) {
        if (headings) text += "Chapter " + std::to_string(c) + ": The Journey Goes On\n\n";
        for (int p = 1; p <= 6; ++p)
            text += "Paragraph " + std::to_string(p) + " of part " + std::to_string(c) +
                    " tells what happened next, one plain sentence after another.\n\n";
    }
    return text;
}

class ReadingPlaceWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        CopyProgramFolder(program.Path());
        UseProgramFolder(program.Path());
        g_readerindex = 0;
        g_speed = 10;
        ReadFontStyle();
        opentxtfilename.clear();
        Open();
    }
    void TearDown() override {
        Close();
        ::unsetenv("XDG_STATE_HOME");
    }
    void Open() {
        frame = new frmmain(nullptr);
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    }
    // As the user closes it: through the close handler, which keeps the place.
    void Close() {
        if (!frame) return;
        frame->OnStopClick();
        frame->editor->SetDocModified(false);
        frame->Close(true);
        frame = nullptr;
        DestroyAllAndWait();
    }
    void Reopen() {
        Close();
        Open();
    }
    std::string MakeFile(const std::string& name, const std::string& text) {
        const std::string path = docs.File(name);
        WriteTextFile(path, text);
        return path;
    }
    long PosOf(const std::string& words) const {
        const long pos = static_cast<long>(frame->editor->GetText().find(U(words)));
        EXPECT_GE(pos, 0) << words;
        return pos;
    }
    long TopLine() const {
        return frame->editor->DocLineFromVisible(frame->editor->GetFirstVisibleLine());
    }

    TempDir state;
    TempDir program;
    TempDir docs;
    frmmain* frame = nullptr;
};

}  // namespace

TEST_F(ReadingPlaceWindow, UnchangedFileOpensAtItsPlaceAndAChangedOneAtTheTop) {
    struct Case {
        const char* what;
        bool headings;
        // Between the two windows; null leaves the file as it was.
        void (*change)(const std::string& path, const std::string& text);
        bool kept;
        const char* notice;  // when kept
    };
    const Case cases[] = {
        {"unchanged, with chapters", true, nullptr, true,
         "Continuing at Chapter 3 \u2014 Play reads on"},
        {"unchanged, no headings", false, nullptr, true, "Continuing at 50 % \u2014 Play reads on"},
        {"edited elsewhere", true,
         [](const std::string& p, const std::string& t) { WriteTextFile(p, "Preface.\n\n" + t); },
         false, ""},
        {"replaced by another of the same size", true,
         [](const std::string& p, const std::string& t) {
             std::string other = t;
             other[other.size() / 2] = '#';
             WriteTextFile(p, other);
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Book(5, c.headings);
        const std::string path = MakeFile(std::string(c.what) + ".txt", text);
        frame->OpenDocumentFile(U(path));
        ASSERT_EQ(frame->editor->GetText(), U(text));
        EXPECT_EQ(frame->FooterCaption(), kVoices) << "a first opening starts at the top";
        // The user puts the caret in the third part and scrolls it into view.
        const long place = PosOf("Paragraph 4 of part 3");
        frame->editor->SetCharInsertionPoint(place);
        frame->editor->SetFirstVisibleLine(
            frame->editor->LineFromPosition(frame->editor->GetCurrentPos()) - 2);
        const long top = TopLine();
        ASSERT_GT(top, 0);

        Reopen();
        if (c.change) c.change(path, text);
        frame->OpenDocumentFile(U(path));
        if (c.kept) {
            EXPECT_EQ(frame->editor->CharInsertionPoint(), place);
            EXPECT_EQ(TopLine(), top);
            EXPECT_EQ(frame->FooterCaption(), U(c.notice));
            // Play reads on from there.
            frame->OnPlayClick();
            EXPECT_EQ(frame->readbase, place);
            EXPECT_EQ(frame->FooterCaption(), kVoices) << "the notice goes once reading starts";
            frame->OnStopClick();
        } else {
            EXPECT_EQ(frame->editor->CharInsertionPoint(), 0);
            EXPECT_EQ(TopLine(), 0);
            EXPECT_EQ(frame->FooterCaption(), kVoices);
        }
        Reopen();
    }
}

TEST_F(ReadingPlaceWindow, ReadingStoppedKeepsTheLastWordHeardThoughStopPutsTheCaretAtTheTop) {
    const std::string path = MakeFile("book.txt", Book(3, true));
    frame->OpenDocumentFile(U(path));
    const long start = PosOf("Paragraph 2 of part 2");
    frame->editor->SetCharInsertionPoint(start);
    frame->OnPlayClick();
    // The real engine speaks on; a few words later, Stop.
    const long past =
        PosOf("happened next, one plain sentence after another.\n\nParagraph 3 of part 2");
    ASSERT_TRUE(WaitFor([&] {
        long from = 0, to = 0;
        frame->editor->WordMark(&from, &to);
        return from >= past;
    })) << "the reading never got past its first sentence";
    frame->OnPauseClick();
    long heard = 0, to = 0;
    frame->editor->WordMark(&heard, &to);
    frame->OnStopClick();
    // Stop puts the caret at the start, as it always has: the place is still the word heard.
    ASSERT_EQ(frame->editor->CharInsertionPoint(), 0);
    EXPECT_EQ(frame->Place().CurrentPlace(), heard);

    // A new document, then the book again: the caret is at that word.
    wxCommandEvent none;
    frame->OnNewClick(none);
    EXPECT_FALSE(frame->Place().HasDocument());
    frame->OpenDocumentFile(U(path));
    EXPECT_EQ(frame->editor->CharInsertionPoint(), heard);
    EXPECT_EQ(frame->FooterCaption(), U("Continuing at Chapter 2 \u2014 Play reads on"));
}

TEST_F(ReadingPlaceWindow, CaretMovedAfterReadingIsThePlace) {
    const std::string path = MakeFile("book.txt", Book(3, true));
    frame->OpenDocumentFile(U(path));
    frame->OnPlayClick();
    ASSERT_TRUE(WaitFor([&] {
        long from = 0, to = 0;
        frame->editor->WordMark(&from, &to);
        return from > 0;
    }));
    frame->OnStopClick();
    const long chosen = PosOf("Paragraph 5 of part 3");
    frame->editor->SetCharInsertionPoint(chosen);
    EXPECT_EQ(frame->Place().CurrentPlace(), chosen);
    Reopen();
    frame->OpenDocumentFile(U(path));
    EXPECT_EQ(frame->editor->CharInsertionPoint(), chosen);
}

TEST_F(ReadingPlaceWindow, TheWelcomeTextAndNewDocumentsKeepNoPlace) {
    EXPECT_FALSE(frame->Place().HasDocument());
    frame->editor->SetCharInsertionPoint(40);
    Reopen();
    EXPECT_EQ(frame->editor->CharInsertionPoint(), 0);
    EXPECT_EQ(frame->FooterCaption(), kVoices);
    EXPECT_FALSE(frame->BookmarksMenu()->FindItem(ID_MENU_ADDBOOKMARK)->IsEnabled());
}

TEST_F(ReadingPlaceWindow, PlaceOnTheLastLineInViewOpensWellInSight) {
    const std::string path = MakeFile("book.txt", Book(5, true));
    frame->OpenDocumentFile(U(path));
    EditorBox* editor = frame->editor;
    // Reading has scrolled the place to the view's last line, as it does line by line.
    const long place = PosOf("Paragraph 2 of part 4");
    editor->SetCharInsertionPoint(place);
    const int line = editor->VisibleFromDocLine(editor->LineFromPosition(editor->GetCurrentPos()));
    const int shown = editor->LinesOnScreen();
    ASSERT_GT(shown, 6);
    editor->SetFirstVisibleLine(line - shown + 1);
    Reopen();
    frame->OpenDocumentFile(U(path));
    editor = frame->editor;
    ASSERT_EQ(editor->CharInsertionPoint(), place);
    const int first = editor->GetFirstVisibleLine();
    EXPECT_GE(line, first + 2);
    EXPECT_LE(line, first + editor->LinesOnScreen() - 3);
}
