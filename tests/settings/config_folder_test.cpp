// Where settings are kept: beside the program when it can be written, else in the user's
// configuration folder, made from the shipped defaults without losing what is there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/string.h>

#include "settings/config_folder.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Speed is 0 here, while the checks use 7 for a user's own file and 10 for a changed one, so
// reading the value back shows which text ended up in the folder.
const char kShippedSettings[] =
    "<?xml version=\"1.0\"?>\n<Settings><ReadSet><Speed>0</Speed>"
    "</ReadSet></Settings>\n";
const char kShippedList[] = "<?xml version=\"1.0\"?>\n<Words></Words>\n";

// The checks run as an unprivileged user (root would write anywhere); they say what failed on
// stderr, as gtest's assertions do not cross the fork.
bool Fail(const std::string& what) {
    std::fprintf(stderr, "config folder check failed: %s\n", what.c_str());
    // The constant false lets a check report and leave in one statement, and lets Fail stand on
    // the right of an || without changing the result.
    return false;
}

// Reads in binary mode so that the comparisons are byte for byte. A file that cannot be opened
// gives "<missing>", which equals none of the expected texts, so a copy that was not made fails
// the comparison like a wrong one.
std::string Slurp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

bool Put(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too: buffered bytes may reach the disk only here, so a full disk can show up at this point.
    return std::fclose(f) == 0 && ok;
}

// Makes <folder>/prog with the shipped files and points XDG_CONFIG_HOME at <folder>/config.
bool Prepare(const std::string& folder, std::string* program, std::string* user) {
    *program = folder + "/prog";
    *user = folder + "/config/parlance";
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    // The order matters, as the files need their folder. The folder is left writable, and checks
    // that want it read-only change the mode afterwards. Nothing is made under <folder>/config, so
    // a check can tell whether ChooseConfigFolder made the user folder.
    return ::mkdir(program->c_str(), 0755) == 0 &&
           Put(*program + "/Settings.xml", kShippedSettings) &&
           Put(*program + "/PE.xml", kShippedList);
}

bool WritableProgramFolderKeepsTheSettings(const std::string& folder) {
    std::string program, user;
    if (!Prepare(folder, &program, &user)) return Fail("prepare");
    const ConfigFolder chosen = ChooseConfigFolder(program);
    if (chosen.folder != program) return Fail("chose " + chosen.folder);
    if (!chosen.notice.empty()) return Fail("notice " + chosen.notice);
    struct stat st;
    // Here a stat that succeeds is the failure: with a writable program folder, choosing must
    // leave no empty user folder behind.
    if (::stat(user.c_str(), &st) == 0) return Fail("made the user folder unasked");
    return true;
}

bool ReadOnlyProgramFolderMovesToTheUserFolder(const std::string& folder) {
    std::string program, user;
    if (!Prepare(folder, &program, &user)) return Fail("prepare");
    // 0555 takes the write bit from the owner as well, which stops the unprivileged user although
    // the folder is its own. It has to follow Prepare, which still creates files there.
    if (::chmod(program.c_str(), 0555) != 0) return Fail("chmod");
    const ConfigFolder chosen = ChooseConfigFolder(program);
    if (chosen.folder != user) return Fail("chose " + chosen.folder);
    struct stat st;
    // The mask 077 covers all group and other bits: 0700 & 077 is 0 and passes, while 0750 & 077
    // is 050 and fails. stat must succeed first, or st holds nothing to test.
    if (::stat(user.c_str(), &st) != 0 || (st.st_mode & 077) != 0) return Fail("folder mode");
    if (Slurp(user + "/Settings.xml") != kShippedSettings) return Fail("Settings.xml copy");
    if (Slurp(user + "/PE.xml") != kShippedList) return Fail("PE.xml copy");
    // The notice has to tell the user where the settings went and which files were copied, in this
    // order and with this separator.
    if (chosen.notice.find(user) == std::string::npos ||
        chosen.notice.find("Settings.xml, PE.xml") == std::string::npos)
        return Fail("notice " + chosen.notice);
    // What the window writes there is what the next start reads: speed 10 survives the end of
    // the program, and the next start says nothing more.
    if (!WriteIniFile(wxString::FromUTF8(user + "/Settings.xml"), "ReadSet", "Speed", "10"))
        return Fail("write");
    // The program folder is still read-only, so the same user folder must be chosen again. Both
    // files are there by now, nothing needs copying, and the notice must be empty.
    const ConfigFolder again = ChooseConfigFolder(program);
    if (again.folder != user || !again.notice.empty()) return Fail("second start " + again.notice);
    // The empty default makes a lost entry differ from "10". A repeated copy of the shipped file
    // would give "0" and fail as well.
    if (ReadIniFile(wxString::FromUTF8(again.folder + "/Settings.xml"), "ReadSet", "Speed", "") !=
        "10")
        return Fail("speed not kept");
    ::chmod(program.c_str(), 0755);
    return true;
}

bool FilesAlreadyThereAreNeverOverwritten(const std::string& folder) {
    std::string program, user;
    if (!Prepare(folder, &program, &user)) return Fail("prepare");
    const std::string mine =
        "<?xml version=\"1.0\"?>\n<Settings><ReadSet><Speed>7</Speed>"
        "</ReadSet></Settings>\n";
    // mkdir makes one level at a time, so the parent comes first. Both are 0700 because a user
    // folder that others can write to would be passed over, and this check would then not reach
    // the copying.
    if (::mkdir((folder + "/config").c_str(), 0700) != 0 || ::mkdir(user.c_str(), 0700) != 0 ||
        !Put(user + "/Settings.xml", mine))
        return Fail("prepare user");
    if (::chmod(program.c_str(), 0555) != 0) return Fail("chmod");
    const ConfigFolder chosen = ChooseConfigFolder(program);
    if (chosen.folder != user) return Fail("chose " + chosen.folder);
    if (Slurp(user + "/Settings.xml") != mine) return Fail("overwrote the user's settings");
    if (Slurp(user + "/PE.xml") != kShippedList) return Fail("PE.xml not copied");
    // The opening bracket is part of the search on purpose: it makes PE.xml the first name listed.
    // Had Settings.xml been copied too, the text would read "Settings.xml, PE.xml" and not match.
    if (chosen.notice.find("(PE.xml copied") == std::string::npos)
        return Fail("notice " + chosen.notice);
    ::chmod(program.c_str(), 0755);
    return true;
}

bool ReadOnlySettingsFileCountsAsReadOnly(const std::string& folder) {
    std::string program, user;
    if (!Prepare(folder, &program, &user)) return Fail("prepare");
    // Only the file loses its write bit; the folder stays 0755. A test that merely creates a file
    // in the folder would call it writable, yet saving into the existing Settings.xml would fail.
    if (::chmod((program + "/Settings.xml").c_str(), 0444) != 0) return Fail("chmod");
    const ConfigFolder chosen = ChooseConfigFolder(program);
    if (chosen.folder != user) return Fail("chose " + chosen.folder);
    return Slurp(user + "/Settings.xml") == kShippedSettings || Fail("copy");
}

// The umask can strip bits from the mode given to mkdir, so chmod sets 0777 explicitly. The parent
// folder is 0700, which leaves the open last level as the reason for the refusal.
bool AUserFolderOthersCanWriteIsRefused(const std::string& folder) {
    std::string program, user;
    if (!Prepare(folder, &program, &user)) return Fail("prepare");
    // Someone planted the configuration folder open to all: the home folder's is taken instead.
    if (::mkdir((folder + "/config").c_str(), 0700) != 0 || ::mkdir(user.c_str(), 0777) != 0 ||
        ::chmod(user.c_str(), 0777) != 0)
        return Fail("prepare user");
    ::setenv("HOME", (folder + "/home").c_str(), 1);
    // Only the home folder itself is made. The .config and parlance levels below it are left for
    // ChooseConfigFolder to create.
    if (::mkdir((folder + "/home").c_str(), 0700) != 0) return Fail("home");
    if (::chmod(program.c_str(), 0555) != 0) return Fail("chmod");
    const ConfigFolder chosen = ChooseConfigFolder(program);
    if (chosen.folder != folder + "/home/.config/parlance") return Fail("chose " + chosen.folder);
    struct stat st;
    // Choosing another folder is not enough: no settings may have been copied into the open one
    // before it was turned down.
    if (::stat((user + "/Settings.xml").c_str(), &st) == 0) return Fail("wrote into the open one");
    ::chmod(program.c_str(), 0755);
    return true;
}

class ConfigFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // A null from getenv cannot become a std::string, so it is stored as "" and the flag
            // tells an unset variable from an empty one. TearDown needs that difference to choose
            // between setenv and unsetenv.
            saved_.push_back({name, value ? value : "", value != nullptr});
        }
    }
    void TearDown() override {
        for (const auto& s : saved_) {
            if (s.set)
                ::setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                ::unsetenv(s.name.c_str());
        }
    }

  private:
    struct Saved {
        std::string name, value;
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_F(ConfigFolderTest, WritableProgramFolderKeepsTheSettings) {
    TempDir dir;
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), WritableProgramFolderKeepsTheSettings));
}

TEST_F(ConfigFolderTest, ReadOnlyProgramFolderMovesToTheUserFolderAndKeepsChanges) {
    TempDir dir;
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), ReadOnlyProgramFolderMovesToTheUserFolder));
}

TEST_F(ConfigFolderTest, FilesAlreadyThereAreNeverOverwritten) {
    TempDir dir;
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), FilesAlreadyThereAreNeverOverwritten));
}

TEST_F(ConfigFolderTest, ReadOnlySettingsFileCountsAsReadOnly) {
    TempDir dir;
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), ReadOnlySettingsFileCountsAsReadOnly));
}

TEST_F(ConfigFolderTest, AUserFolderOthersCanWriteIsRefused) {
    TempDir dir;
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), AUserFolderOthersCanWriteIsRefused));
}

// No permissions are involved, so this runs without the change of user. Each expected folder
// follows from where a Settings.xml lies: beside the program, or in share/parlance under the same
// prefix.
TEST(ProgramDataFolder, BuildAndInstalledLayouts) {
    TempDir dir;
    const std::string build = dir.File("build/bin");
    const std::string prefix = dir.File("usr");
    for (const std::string& f : {build, prefix + "/bin", prefix + "/share/parlance"})
        ASSERT_EQ(std::system(("mkdir -p '" + f + "'").c_str()), 0);
    WriteTextFile(build + "/Settings.xml", kShippedSettings);
    WriteTextFile(prefix + "/share/parlance/Settings.xml", kShippedSettings);
    EXPECT_EQ(ProgramDataFolder(build), build);
    EXPECT_EQ(ProgramDataFolder(prefix + "/bin"), prefix + "/share/parlance");
    // The window program, installed in the private folder, shares the command line's files.
    EXPECT_EQ(ProgramDataFolder(prefix + "/lib/parlance"), prefix + "/share/parlance");
    // The path ends like the installed private folder, but its prefix has no share/parlance with
    // settings, so the name alone must not cause a redirect. The folder does not even exist and is
    // still returned unchanged.
    EXPECT_EQ(ProgramDataFolder(dir.File("lib/parlance")), dir.File("lib/parlance"));
    // Neither layout: the executable's folder, as before.
    EXPECT_EQ(ProgramDataFolder(dir.File("build")), dir.File("build"));
}

}  // namespace
