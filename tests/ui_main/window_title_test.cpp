// The main window's title: the document's name, an unsaved mark, the program's name.
#include <gtest/gtest.h>

#include "ui/main/window_title.h"

namespace {

TEST(WindowTitle, NameAndUnsavedMark) {
    struct Case {
        const char* name;
        bool modified;
        const char* expect;
    } cases[] = {
        {"notes.txt", false, "notes.txt \u2014 Parlance"},
        {"notes.txt", true, "\u2022 notes.txt \u2014 Parlance"},
        {"", false, "Parlance"},
        {"", true, "\u2022 Parlance"},
        {"Report 2026 \u2014 final.pdf", false, "Report 2026 \u2014 final.pdf \u2014 Parlance"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowTitle(wxString::FromUTF8(c.name), c.modified).utf8_string(), c.expect)
            << c.name << " " << c.modified;
}

}  // namespace
