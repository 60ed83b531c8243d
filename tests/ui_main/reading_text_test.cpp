// The plain rules behind the main window: which text Play reads, zoom steps, the audio extension.
#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include "base/globals.h"
#include "tests/support/temp_dir.h"
#include "ui/common/reading_text.h"

namespace {

// One row of input and expected result for ChooseReadingText. The positions count wide characters
// from the start of the text, and selFrom may be larger than selTo. Equal ends mean that nothing
// is selected, so the insertion point decides. expectBase is where the expected text begins within
// the whole text.
struct ChoiceCase {
    const char* name;
    const wchar_t* text;
    long selFrom, selTo, insertion;
    const wchar_t* expectText;
    long expectBase;
};

TEST(ChooseReadingText, PicksSelectionRestOrWholeText) {
    // The order of preference is a selection with something in it, then the rest after the
    // insertion point, then the whole text. A selection holding just a blank goes straight to the
    // whole text: 5 to 6 in "Hello world" gives base 0, although "world" follows at 6. Leading
    // blanks of the rest are kept, so "Hi \n there" from 2 starts at base 2, not at the word. The
    // emoji counts as one position, which puts the blank after it at 2.
    const ChoiceCase cases[] = {
        {"rest after the blank", L"Hello world", 6, 6, 6, L"world", 6},
        {"insertion point at the end", L"Hello world", 11, 11, 11, L"Hello world", 0},
        {"insertion point at the start", L"Hello world", 0, 0, 0, L"Hello world", 0},
        {"selection read untrimmed", L"Hello world again", 5, 12, 12, L" world ", 5},
        {"reversed selection", L"Hello world", 11, 6, 6, L"world", 6},
        {"blank selection reads all", L"Hello world", 5, 6, 6, L"Hello world", 0},
        {"only blanks after the point", L"Hello world \n\t ", 12, 12, 12, L"Hello world \n\t ", 0},
        {"blanks then a word after the point", L"Hi \n there", 2, 2, 2, L" \n there", 2},
        {"empty text", L"", 0, 0, 0, L"", 0},
        {"after an emoji", L"a\U0001F600 b", 2, 2, 2, L" b", 2},
    };
    for (const auto& c : cases) {
        ReadingChoice got = ChooseReadingText(c.text, c.selFrom, c.selTo, c.insertion);
        EXPECT_EQ(got.text, wxString(c.expectText)) << c.name;
        // The base is checked along with the text because a position in the text read plus the
        // base must give the position in the editor's text.
        EXPECT_EQ(got.base, c.expectBase) << c.name;
    }
}

TEST(LimitReadingText, CutsOnlyTextsOverTheLimit) {
    // A text of exactly the limit is the last one to pass uncut: the call returns false and leaves
    // the length alone.
    wxString exact(L'x', kReadingLimit);
    EXPECT_FALSE(LimitReadingText(exact));
    EXPECT_EQ(exact.length(), static_cast<size_t>(kReadingLimit));

    // One character over the limit is the smallest text to be cut. The different last letter shows
    // which end goes: the "z" is dropped and the last character left is a "y".
    wxString over = wxString(L'y', kReadingLimit) + L"z";
    EXPECT_TRUE(LimitReadingText(over));
    EXPECT_EQ(over.length(), static_cast<size_t>(kReadingLimit));
    EXPECT_EQ(over.Last(), L'y');
}

TEST(Zoom, StepsFollowTheTable) {
    const struct {
        // Start size, then the size after one step in and after one step out. 72 is the top, so
        // zooming in from it stays at 72, and 70 goes to 72. 5 is the bottom for zooming out: 6
        // and 5 both give 5, and a size below it is raised, 1 becoming 5.
        int from, in, out;
    } cases[] = {
        {9, 10, 8}, {70, 72, 63}, {72, 72, 64}, {5, 6, 5}, {6, 7, 5}, {10, 11, 9}, {1, 2, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomInSize(c.from), c.in) << "zoom in from " << c.from;
        EXPECT_EQ(ZoomOutSize(c.from), c.out) << "zoom out from " << c.from;
    }
}

TEST(WithAiffExtension, AppendsUnlessAlreadyAiff) {
    const struct {
        // The extension is matched without regard to case and the path is kept as written, so
        // "/tmp/talk.AIFF" comes back unchanged. A near match such as ".aif" does not count and
        // gets the full extension added behind it.
        const char* path;
        const char* expect;
    } cases[] = {
        {"/tmp/talk", "/tmp/talk.aiff"},
        {"/tmp/talk.AIFF", "/tmp/talk.AIFF"},
        {"/tmp/talk.aiff", "/tmp/talk.aiff"},
        {"/tmp/talk.aif", "/tmp/talk.aif.aiff"},
        {".aiff", ".aiff.aiff"},  // shorter than 6 characters: always appended
        {"a.aiff", "a.aiff"},
        {"x", "x.aiff"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithAiffExtension(c.path), c.expect) << c.path;
}

TEST(WelcomeText, SixParagraphsWordForWord) {
    // The caller passes the hotkey as it is to be shown, and it turns up inside the third
    // paragraph.
    const wxString text = WelcomeTextFor("Ctrl+F8");
    wxArrayString paragraphs;
    // Splits the text at its empty lines. The piece after the last break has no break of its own,
    // so it is added when Find fails. An empty line at the very end of the text would yield an
    // extra empty paragraph and upset the count below.
    for (wxString rest = text;;) {
        const int cut = rest.Find("\n\n");
        if (cut == wxNOT_FOUND) {
            paragraphs.Add(rest);
            break;
        }
        paragraphs.Add(rest.Left(cut));
        // Skips both line ends of the break, so the next paragraph starts with its first letter.
        rest = rest.Mid(cut + 2);
    }
    // This has to stop the test on a wrong count, since the checks below index the array up to 5.
    ASSERT_EQ(paragraphs.size(), 6u);
    EXPECT_EQ(paragraphs[0], "Welcome to Parlance software.");
    // The comparison is exact, down to the blank after the exclamation mark.
    EXPECT_EQ(paragraphs[1],
              "Parlance is a professional text to speech program that converts any written text "
              "into spoken words. In other words, it allows you listen to text instead of "
              "reading the screen! ");
    EXPECT_EQ(paragraphs[2],
              "It's never been so easy to use a text-to-speech program. Just one click, and your "
              "computer speaks any text aloud in a clear, natural sounding voice. All you do is, "
              "press Ctrl+F8, the Play/Pause hotkey, and your computer reads the text in this "
              "window aloud, even while you work in another program; with the MiniBoard open it "
              "reads the text you select anywhere on the screen.");
    EXPECT_EQ(paragraphs[3],
              "With the Miniboard, you can move Parlance anywhere without blocking the screen. "
              "By moving the Speed bar, you can adjust the reading speed to your preference. As "
              "well, you can change speakers by clicking the Speaker menu.");
    EXPECT_EQ(paragraphs[4],
              "The software also allows you to convert text into an audio file, so you can "
              "listen later or burn it into a CD.");
    EXPECT_EQ(paragraphs[5], "Enjoy exploring Parlance!");
}

TEST(WelcomeText, NamesThePlayPauseHotkeyOfTheSettings) {
    TempDir folder;
    const wxString oldPath = g_iniPath;
    // The settings path is a global that WelcomeText depends on, so it is pointed into the
    // temporary folder for this test and put back at the end.
    g_iniPath = wxString::FromUTF8(folder.File("Settings.xml"));
    // The stored form and the form shown differ: Command is shown as Super, Option as Alt, and the
    // key number as a key name, so 96 with Shift and Command reads Shift+Super+F5. Key number 0
    // stands for no hotkey, and the sentence then tells the user where to choose one.
    struct Case {
        const char* stored;  // nullptr: no settings file
        const char* shown;
    } cases[] = {
        {nullptr, "press Ctrl+F8, the Play/Pause hotkey,"},  // the start-up default
        {"Shift+Command+96", "press Shift+Super+F5, the Play/Pause hotkey,"},
        {"Option+255", "press Alt+A, the Play/Pause hotkey,"},
        {"Ctrl+0", "press the Play/Pause hotkey (choose one under Tools > Settings > HotKey)"},
    };
    // The row without a file must come first, because the later rows write Settings.xml and
    // nothing removes it between rounds.
    for (const Case& c : cases) {
        if (c.stored)
            WriteTextFile(folder.File("Settings.xml"),
                          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance>"
                                      "<ReadSet><HotKey1>") +
                              c.stored + "</HotKey1></ReadSet></Parlance>\n");
        // The file changes from round to round, so the rows can pass only if the text follows the
        // settings at the time of the call.
        const wxString text = WelcomeText();
        EXPECT_NE(text.Find(c.shown), wxNOT_FOUND) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(text.Find("Command"), wxNOT_FOUND);
        EXPECT_EQ(text.Find("Option"), wxNOT_FOUND);
    }
    // The checks in the loop record failures without leaving the test, so this line is reached
    // after a failed row too.
    g_iniPath = oldPath;
}

}  // namespace
