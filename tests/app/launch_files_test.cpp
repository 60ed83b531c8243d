/*
 * Tests the two ends of passing file names to a program that is already running: HandOverArguments
 * turns a later launch's command line into the list to send, and FilesFromHandOver picks the files
 * to open from such a list. The first is checked on names alone, against a working folder given as
 * text. The second looks at the disk, so its test makes real files, a link and a pipe in a
 * temporary folder. In both, an empty list means there is nothing to open.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/shell/launch_files.h"
#include "tests/support/temp_dir.h"

namespace {

using Args = std::vector<std::string>;

TEST(LaunchFiles, ALaterLaunchSendsItsFilesMadeAbsolute) {
    struct Case {
        Args args;
        Args sent;
    } cases[] = {
        {{}, {}},
        {{"Report.pdf"}, {"--", "/home/ann/Report.pdf"}},
        {{"sub/a.txt", "/abs/b.epub"}, {"--", "/home/ann/sub/a.txt", "/abs/b.epub"}},
        {{"--", "-dash.txt"}, {"--", "/home/ann/-dash.txt"}},
        {{"--say", "x.txt"}, {}},  // not a window launch: nothing to open
        {{"--bogus"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(HandOverArguments(c.args, "/home/ann"), c.sent);
    // The root already ends in a slash, so joining must not add a second one.
    EXPECT_EQ(HandOverArguments({"a.txt"}, "/"), Args({"--", "/a.txt"}));
}

TEST(LaunchFiles, OnlyAbsoluteNamesOfRegularFilesAreOpened) {
    TempDir dir;
    WriteTextFile(dir.File("a.txt"), "words");
    WriteTextFile(dir.File("b.pdf"), "%PDF-");
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(dir.File("a.txt").c_str(), dir.File("link.txt").c_str()), 0);
    const std::string a = dir.File("a.txt"), b = dir.File("b.pdf");
    // A bad name is dropped by itself: with a missing file before it, a is still opened. An option
    // in front, known or not, empties the whole list, even though a is a good file.
    struct Case {
        Args args;
        Args files;
    } cases[] = {
        {{"--", a, b}, {a, b}},
        {{"--", dir.File("link.txt")}, {dir.File("link.txt")}},  // a link to a file is a file
        {{"--", "a.txt"}, {}},                                   // relative: whose folder?
        {{"--", dir.Path()}, {}},                                // a folder
        {{"--", dir.File("pipe")}, {}},                          // a pipe would hang the reader
        {{"--", "/dev/null"}, {}},                               // a device
        {{"--", dir.File("missing.txt"), a}, {a}},
        {{"--say", a}, {}},
        {{"--export", a, dir.File("out.aiff")}, {}},
        {{"--unknown", a}, {}},
        {{a}, {a}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FilesFromHandOver(c.args), c.files);
}

}  // namespace
