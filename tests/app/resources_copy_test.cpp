// The build copies pictures and help pages beside the executable at every build, but never
// overwrites a Settings.xml or PE.xml that a run has already changed there.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the script through cmake's script mode. The -D settings have to stand before -P, or the
// script would not see SRC and DST.
void CopyResources(const std::string& src, const std::string& dst) {
    int status = 0;
    RunCommand("cmake -DSRC='" + src + "' -DDST='" + dst + "' -P '" + PARLANCE_SOURCE_DIR +
                   "/resources/copy-resources.cmake'",
               &status);
    // A fatal failure leaves only this helper; the calling test goes on and then fails on the
    // files it expects.
    ASSERT_EQ(status, 0);
}

TEST(ResourcesCopy, RebuildKeepsChangedSettingsButRefreshesPictures) {
    TempDir src, dst;
    std::filesystem::create_directories(src.File("help"));
    WriteTextFile(src.File("Settings.xml"), "<S/>");
    WriteTextFile(src.File("PE.xml"), "<P/>");
    WriteTextFile(src.File("a.png"), "picture 1");
    WriteTextFile(src.File("help/index.html"), "help 1");

    // The first copy goes into an empty folder, so it has to bring the settings files as well.
    CopyResources(src.Path(), dst.Path());
    EXPECT_EQ(ReadTextFile(dst.File("Settings.xml")), "<S/>");
    EXPECT_EQ(ReadTextFile(dst.File("help/index.html")), "help 1");

    // Now each side holds something newer: the settings at the destination, the picture and the
    // page in the source. A copy that overwrote everything, or one that skipped every existing
    // file, would fail below.
    WriteTextFile(dst.File("Settings.xml"), "<S><ReadSet/></S>");
    WriteTextFile(dst.File("PE.xml"), "<P><W0/></P>");
    WriteTextFile(src.File("a.png"), "picture 2");
    WriteTextFile(src.File("help/index.html"), "help 2");
    CopyResources(src.Path(), dst.Path());

    EXPECT_EQ(ReadTextFile(dst.File("Settings.xml")), "<S><ReadSet/></S>");
    EXPECT_EQ(ReadTextFile(dst.File("PE.xml")), "<P><W0/></P>");
    EXPECT_EQ(ReadTextFile(dst.File("a.png")), "picture 2");
    EXPECT_EQ(ReadTextFile(dst.File("help/index.html")), "help 2");
}

}  // namespace
