// The recent documents: newest first, each once, ten at most, and kept in the settings file.
#include <gtest/gtest.h>

#include "settings/recent_documents.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<wxString> Paths(std::initializer_list<const char*> names) {
    std::vector<wxString> paths;
    // The literals are read as UTF-8, so a name such as café reaches the list as the same
    // characters whatever the locale.
    for (const char* n : names) paths.push_back(wxString::FromUTF8(n));
    return paths;
}

TEST(RecentDocuments, NewestFirstEachOnceTenAtMost) {
    RecentDocuments recent;
    // Twelve paths go into a list of ten, so 1 and 2 fall off the old end: 12 stands first and 3
    // last.
    for (int i = 1; i <= 12; ++i) recent.Add(wxString::Format("/d/%d.txt", i));
    ASSERT_EQ(recent.Paths().size(), 10u);
    EXPECT_EQ(recent.Paths().front(), "/d/12.txt");
    EXPECT_EQ(recent.Paths().back(), "/d/3.txt");
    // Path 7 is still listed, so adding it again must move it to the front without pushing 3 out.
    recent.Add("/d/7.txt");
    EXPECT_EQ(recent.Paths().front(), "/d/7.txt");
    EXPECT_EQ(recent.Paths().size(), 10u) << "moved up, not listed twice";
    EXPECT_EQ(std::count(recent.Paths().begin(), recent.Paths().end(), "/d/7.txt"), 1);
    recent.Add("");
    EXPECT_EQ(recent.Paths().front(), "/d/7.txt") << "an empty path is no document";
    recent.Remove("/d/7.txt");
    EXPECT_EQ(recent.Paths().front(), "/d/12.txt");
    // One removal leaves nine: the paths dropped earlier do not come back to fill the place.
    EXPECT_EQ(recent.Paths().size(), 9u);
}

TEST(RecentDocuments, StoredAndReadBackThroughTheSettingsFile) {
    TempDir dir;
    const std::string ini = dir.File("Settings.xml");
    WriteTextFile(ini, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance>\n</Parlance>\n");
    const RecentDocuments empty;
    EXPECT_TRUE(RecentDocuments::Load(ini).Paths().empty());
    // The accented letter and the ampersand must survive the encoding and the XML escaping in both
    // directions.
    const RecentDocuments three(Paths({"/a/caf\u00e9 & co.txt", "/b/two.pdf", "/c/three.txt"}));
    three.Store(ini, empty);
    EXPECT_EQ(RecentDocuments::Load(ini).Paths(), three.Paths());
    // The keys count from 1 in list order, so File2 holds the second path.
    EXPECT_EQ(ReadIniFile(ini, "Recent", "File2", ""), "/b/two.pdf");

    // A shorter list clears the keys it no longer uses.
    RecentDocuments one = three;
    one.Remove("/b/two.pdf");
    one.Remove("/c/three.txt");
    // Store also gets the list as it was stored before, here three paths against one now, so File2
    // and File3 are left over.
    one.Store(ini, three);
    EXPECT_EQ(RecentDocuments::Load(ini).Paths(), one.Paths());
    EXPECT_EQ(ReadIniFile(ini, "Recent", "File2", "gone"), "gone");
}

TEST(RecentDocuments, AGapInTheFileHidesNothingAfterIt) {
    TempDir dir;
    const std::string ini = dir.File("Settings.xml");
    // File2 is empty and File4 repeats File1. Load must step over both and still reach File3,
    // which leaves two paths.
    WriteTextFile(ini,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance><Recent>"
                  "<File1>/x/1.txt</File1><File2></File2><File3>/x/3.txt</File3>"
                  "<File4>/x/1.txt</File4></Recent></Parlance>\n");
    EXPECT_EQ(RecentDocuments::Load(ini).Paths(), Paths({"/x/1.txt", "/x/3.txt"}))
        << "each once, in the file's order";
}

}  // namespace
