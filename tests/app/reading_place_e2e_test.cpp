// The real program keeps the place of a book between runs: quit with the caret somewhere in a
// book, start again with the same file, and the caret is there; a file changed in between opens
// at the top. Bookmarks are added with their key, named in their dialog, reached and deleted
// through the Bookmarks menu, and are still there after a restart. All driven with xdotool.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/app/main_window_e2e.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/e2e.h"

namespace {

std::string Primary() {
    return RunCommand("xclip -o -selection primary 2>/dev/null");
}

long Chars(const std::string& utf8) {
    long n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The whole text of the editor, as the user selects it; the caret ends at the top.
std::string WholeText(ProgramCopy& program, unsigned long window, const std::string& holding) {
    std::string text;
    WaitUntil(
        [&] {
            RunCommand("xdotool mousemove --window " + std::to_string(window) +
                       " 400 250 click 1 2>/dev/null");
            program.SendKeys(window, "ctrl+a");
            text = Primary();
            return text.find(holding) != std::string::npos;
        },
        30000);
    program.SendKeys(window, "ctrl+Home");
    return text;
}

// What the user selects from the caret to the end (Shift+Ctrl+End), after which Left puts the
// caret back where it was. Empty when nothing came.
std::string FromCaret(ProgramCopy& program, unsigned long window) {
    // xclip stays behind to serve the selection: its output must not hold RunCommand.
    RunCommand("printf none | xclip -selection primary >/dev/null 2>&1");
    program.SendKeys(window, "shift+ctrl+End");
    std::string rest;
    WaitUntil(
        [&] {
            rest = Primary();
            return rest != "none";
        },
        5000);
    program.SendKeys(window, "Left");
    return rest == "none" ? std::string() : rest;
}

// The caret as a character offset into `whole`, from outside; -1 when it cannot be told.
long CaretIn(ProgramCopy& program, unsigned long window, const std::string& whole) {
    const std::string rest = FromCaret(program, window);
    if (rest.empty() || rest.size() > whole.size() ||
        whole.compare(whole.size() - rest.size(), rest.size(), rest) != 0)
        return -1;
    return Chars(whole) - Chars(rest);
}

std::string Downs(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += " Down";
    return keys;
}

std::string StoreFile(ProgramCopy& program) {
    return program.Home() + "/.local/state/parlance/reading-places";
}

std::string Store(ProgramCopy& program) {
    return FileExists(StoreFile(program)) ? ReadTextFile(StoreFile(program)) : std::string();
}

void Quit(ProgramCopy& program, unsigned long window, pid_t pid) {
    program.SendKeys(window, "ctrl+q");
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 30000, &status));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The program's menus now open on screen.
int OpenMenus() {
    int menus = 0;
    std::istringstream in(RunCommand("xdotool search --onlyvisible --class parlance 2>/dev/null"));
    for (unsigned long id; in >> id;)
        menus += RunCommand("xprop -id " + std::to_string(id) + " _NET_WM_WINDOW_TYPE 2>/dev/null")
                     .find("_NET_WM_WINDOW_TYPE_POPUP_MENU") != std::string::npos;
    return menus;
}

// Opens a menu with its access key, then presses each key once the menu it is meant for is
// on screen (a key sent before would land in the editor); true once every menu has closed.
bool ChooseFromMenu(ProgramCopy& program, unsigned long window,
                    const std::vector<std::string>& keys) {
    program.SendKeys(window, keys[0]);
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!WaitUntil([&] { return OpenMenus() >= static_cast<int>(i); }, 20000)) return false;
        RunCommand("xdotool key --clearmodifiers " + keys[i] + " 2>/dev/null");
    }
    if (WaitUntil([&] { return OpenMenus() == 0; }, 20000)) return true;
    RunCommand("xdotool key Escape Escape 2>/dev/null");
    return false;
}

std::string TextBook() {
    std::string text = "A Short Book\n\n";
    for (int c = 1; c <= 4; ++c) {
        text += "Chapter " + std::to_string(c) + "\n\n";
        for (int p = 1; p <= 5; ++p)
            text += "Line " + std::to_string(p) + " of chapter " + std::to_string(c) + ".\n\n";
    }
    return text;
}

}  // namespace

TEST(ReadingPlaceE2E, ABookOpensAgainWhereItWasLeft) {
    ProgramCopy program;
    const std::string book = program.Home() + "/book.epub";
    std::vector<std::string> chapters;
    for (int c = 1; c <= 4; ++c) {
        std::string body = "<h1>Chapter " + std::to_string(c) + "</h1>";
        for (int p = 1; p <= 6; ++p)
            body +=
                "<p>Paragraph " + std::to_string(p) + " of chapter " + std::to_string(c) + ".</p>";
        chapters.push_back(body);
    }
    WriteEpub(book, chapters);

    pid_t pid = program.Launch({book});
    unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    const std::string whole = WholeText(program, window, "Paragraph 6 of chapter 4.");
    ASSERT_NE(whole.find("Chapter 4"), std::string::npos) << whole;
    program.SendKeys(window, Downs(20));
    const long place = CaretIn(program, window, whole);
    ASSERT_GT(place, 0);
    // The place lies in a later chapter than the first.
    ASSERT_GT(whole.rfind("Chapter ", place), whole.find("Chapter 2") - 1);
    Quit(program, window, pid);
    EXPECT_NE(Store(program).find(book), std::string::npos) << Store(program);

    pid = program.Launch({book});
    window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitUntil([&] { return CaretIn(program, window, whole) == place; }, 30000))
        << "the caret is not at the place kept";
    Quit(program, window, pid);
}

TEST(ReadingPlaceE2E, AFileChangedBetweenRunsOpensAtTheTop) {
    ProgramCopy program;
    const std::string path = program.Home() + "/book.txt";
    const std::string text = TextBook();
    WriteTextFile(path, text);
    pid_t pid = program.Launch({path});
    unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    WholeText(program, window, "Line 5 of chapter 4.");
    program.SendKeys(window, Downs(25));
    const long place = CaretIn(program, window, text);
    ASSERT_GT(place, 0);
    Quit(program, window, pid);

    // Edited by another program: the same path, other text.
    const std::string edited = "A Preface\n\n" + text;
    WriteTextFile(path, edited);
    pid = program.Launch({path});
    window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitUntil([&] { return FromCaret(program, window) == edited; }, 30000))
        << "the changed file did not open with the caret at its top";
    Quit(program, window, pid);
}

TEST(ReadingPlaceE2E, BookmarksAreAddedNamedReachedDeletedAndKept) {
    ProgramCopy program;
    const std::string path = program.Home() + "/book.txt";
    const std::string text = TextBook();
    WriteTextFile(path, text);
    pid_t pid = program.Launch({path});
    unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    WholeText(program, window, "Line 5 of chapter 4.");
    program.SendKeys(window, Downs(14));
    const long marked = CaretIn(program, window, text);
    ASSERT_GT(marked, 0);

    // Ctrl+B: the dialog offers a name; the user types another.
    program.SendKeys(window, "ctrl+b");
    const unsigned long dialog = WaitForDialog();
    ASSERT_NE(dialog, 0u) << "no dialog to name the bookmark";
    Answer(dialog, "ctrl+a");
    RunCommand("xdotool type --delay 5 'The storm'");
    Answer(dialog, "Return");
    const std::string kept = "B\t" + std::to_string(marked) + "\tThe storm\n";
    ASSERT_TRUE(WaitUntil([&] { return Store(program).find(kept) != std::string::npos; }))
        << Store(program);

    // Away from it, then back through Bookmarks > Go To Bookmark > 1.
    auto jump = [&] {
        program.SendKeys(window, "ctrl+End Up Up");
        if (CaretIn(program, window, text) == marked) return false;
        return ChooseFromMenu(program, window, {"alt+b", "g", "1"}) &&
               CaretIn(program, window, text) == marked;
    };
    EXPECT_TRUE(jump()) << "Bookmarks > The storm did not put the caret at the bookmark";
    Quit(program, window, pid);

    pid = program.Launch({path});
    window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return CaretIn(program, window, text) == marked; }, 30000));
    EXPECT_TRUE(jump()) << "the bookmark did not outlive the restart";

    // Bookmarks > Delete Bookmark > 1.
    ASSERT_TRUE(ChooseFromMenu(program, window, {"alt+b", "d", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return Store(program).find("\nB\t") == std::string::npos; }, 20000))
        << Store(program);
    Quit(program, window, pid);
    EXPECT_EQ(Store(program).find("\nB\t"), std::string::npos) << "deleted, yet kept";
}
