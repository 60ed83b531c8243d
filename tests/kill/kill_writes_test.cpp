#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/time.h>
#include <thread>
#include <vector>

#include "platform/audio_file.h"
#include "pronunciation/pronunciation_store.h"
#include "settings/atomic_file.h"
#include "settings/settings_store.h"
#include "tests/pronunciation/pair_list.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writing_child.h"
#include "documents/text_file.h"

namespace {

// Each of the program's saved files is written over and over by a child process that is killed
// at a random moment; afterwards the file must be, byte for byte, one of the two complete
// versions the child alternates between.
struct KillCase {
    const char* name;
    const char* file;
    // Writes version 0 or 1 of the file at the path.
    std::function<void(const std::string& path, int version)> write;
};

int Rounds() {
    const char* env = std::getenv("PARLANCE_KILL_ROUNDS");
    const int rounds = env ? std::atoi(env) : 0;
    return rounds > 0 ? rounds : 100;
}

std::string Filler(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(word) + " " + std::to_string(i) + "\n";
    return text;
}

const std::string kSettingsStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance>\n   <ReadSet>\n      <Speed>2</Speed>\n"
    "   </ReadSet>\n</Parlance>\n";

std::vector<KillCase> Cases() {
    // Large enough that a write takes a measurable time, so kills land inside writes too.
    static const std::string textOld = Filler("old line", 150000);
    static const std::string textNew = Filler("new line, a little longer", 120000);
    static const wxString valueOld = wxString::FromUTF8(Filler("alt", 4000));
    static const wxString valueNew = wxString::FromUTF8(Filler("neu \xc3\xa9", 6000));
    static const Pairs pairsOld = NumberedPairs("old", 2000);
    static const Pairs pairsNew = NumberedPairs("new", 3000);
    return {
        {"settings", "Settings.xml",
         [](const std::string& path, int version) {
             WriteIniFile(wxString::FromUTF8(path), "FrmSet", "LastText",
                          version ? valueNew : valueOld);
         }},
        {"pronunciation", "PE.xml",
         [](const std::string& path, int version) {
             SetList(version ? pairsNew : pairsOld);
             SaveWordXml(wxString::FromUTF8(path));
         }},
        {"text document", "notes.txt",
         [](const std::string& path, int version) {
             WriteTextDocument(wxString::FromUTF8(path), version ? textNew : textOld);
         }},
        {"audio export", "talk.aiff",
         [](const std::string& path, int version) {
             std::string error;
             auto writer = CreateAudioFileWriter(path, 22050, AiffFormat(), &error);
             if (!writer) return;
             const std::vector<short> block(4096, static_cast<short>(version ? 3000 : -3000));
             for (int i = 0; i < (version ? 300 : 400); ++i)
                 if (!writer->Write(block.data(), block.size())) return;
             writer->Finish();
         }},
    };
}

TEST(KilledWrites, LeaveTheOldOrTheNewCompleteFile) {
    const int rounds = Rounds();
    std::mt19937 random(20261215);
    for (const KillCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File(c.file);
        WriteTextFile(path, kSettingsStart);  // the settings store never creates its file

        // The two complete versions.
        std::string versions[2];
        c.write(path, 1);
        versions[1] = ReadTextFile(path);
        c.write(path, 0);
        versions[0] = ReadTextFile(path);
        ASSERT_NE(versions[0], versions[1]);
        c.write(path, 1);
        ASSERT_EQ(ReadTextFile(path), versions[1]) << "a write does not depend on the one before";
        // Kill moments come from writes timed in children of this run, however fast this machine
        // and build are right now.
        const auto write = [&](int version) { c.write(path, version); };
        WriteTimes times;
        ASSERT_TRUE(MeasureChildWrites(write, &times)) << "a writing child never reported";
        c.write(path, 0);

        int seen[2] = {0, 0};
        int current = 0;
        for (int round = 0; round < rounds; ++round) {
            // The child first writes the version the file does not hold, then the other one.
            WritingChild child(write, 1 - current);
            ASSERT_TRUE(child.Ok() && child.WaitStarted()) << "round " << round;
            // Every other kill goes into the second write, once the first has completed.
            std::chrono::microseconds span = times.first;
            if (round % 2) {
                ASSERT_TRUE(child.WaitWriteDone()) << "round " << round;
                span = times.later;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, span.count())(random)));
            ASSERT_TRUE(child.Kill()) << "round " << round;

            const std::string now = ReadTextFile(path);
            if (now == versions[0] || now == versions[1])
                current = now == versions[1];
            else
                FAIL() << "round " << round << ": " << now.size() << " bytes, neither version";
            ++seen[current];
        }
        // Both versions turn up, so the kills did land at different points of the writes.
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        // Killed writes leave their temporaries; once they are a minute old, the next write
        // removes them all.
        int leftovers = 0;
        const timeval longAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().filename() == c.file) continue;
            ++leftovers;
            ASSERT_EQ(::utimes(entry.path().c_str(), longAgo), 0);
        }
        c.write(path, 1 - current);
        EXPECT_EQ(ReadTextFile(path), versions[1 - current]);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1);
        std::printf(
            "%s: %d rounds, old %d, new %d, first write in a child %ld us, a later one %ld "
            "us, %d temporaries left\n",
            c.name, rounds, seen[0], seen[1], static_cast<long>(times.first.count()),
            static_cast<long>(times.later.count()), leftovers);
    }
}

// Text documents that cannot be replaced by a rename are rewritten in place: a file with a
// second name (a hard link), and a file in a folder that takes no new file. A kill in the middle
// of such a rewrite may leave the file neither version, but never before a complete copy of the
// version being written is on disk, beside the file or in the state folder.
struct InPlaceCase {
    const char* name;
    // Makes the file and returns its path; empty when the case cannot run here.
    std::function<std::string(const TempDir& dir, SmallDisk& disk)> place;
    // Where the complete copies go, and how they are named: prefix of the file name.
    std::function<std::string(const std::string& path, const std::string& state)> copies;
    const char* copyPrefix;
};

std::vector<std::string> CopiesIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 6)
            found.push_back(entry.path().string());
    }
    return found;
}

TEST(KilledWrites, InPlaceRewritesLeaveTheOldOrNewFileOrACompleteCopyOfTheNew) {
    const int rounds = Rounds();
    std::mt19937 random(20261216);
    static const std::string versions[2] = {Filler("old line", 150000),
                                            Filler("new line, a little longer", 120000)};
    const InPlaceCase cases[] = {
        {"hard-linked text document",
         [](const TempDir& dir, SmallDisk&) {
             WriteTextFile(dir.File("notes.txt"), versions[0]);
             std::filesystem::create_hard_link(dir.File("notes.txt"), dir.File("second name.txt"));
             return dir.File("notes.txt");
         },
         [](const std::string& path, const std::string&) {
             return path.substr(0, path.rfind('/'));
         },
         ".notes.txt."},
        {"text document in a read-only folder",
         [](const TempDir&, SmallDisk& disk) {
             if (!disk.Mounted()) return std::string();
             WriteTextFile(disk.File("notes.txt"), versions[0]);
             return disk.ReadOnlyFolderWith("notes.txt");
         },
         [](const std::string&, const std::string& state) { return state + "/parlance"; },
         "notes.txt."},
    };
    for (const InPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, state;
        SmallDisk disk(32 * 1024);
        const std::string path = c.place(dir, disk);
        if (path.empty()) {
            std::printf("%s: skipped, it needs root to mount a small tmpfs\n", c.name);
            continue;
        }
        ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        const std::string copyFolder = c.copies(path, state.Path());
        const auto write = [&](int version) {
            WriteTextDocument(wxString::FromUTF8(path), versions[version]);
        };
        WriteTimes times;
        ASSERT_TRUE(MeasureChildWrites(write, &times)) << "a writing child never reported";
        ASSERT_TRUE(WriteTextDocument(wxString::FromUTF8(path), versions[0]));
        // The measuring children were killed too: their leftovers are not this test's rounds.
        for (const std::string& copy : CopiesIn(copyFolder, c.copyPrefix))
            std::filesystem::remove(copy);

        int seen[2] = {0, 0};
        int broken = 0;
        int current = 0;
        for (int round = 0; round < rounds; ++round) {
            WritingChild child(write, 1 - current);
            ASSERT_TRUE(child.Ok() && child.WaitStarted()) << "round " << round;
            std::chrono::microseconds span = times.first;
            if (round % 2) {
                ASSERT_TRUE(child.WaitWriteDone()) << "round " << round;
                span = times.later;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, span.count())(random)));
            ASSERT_TRUE(child.Kill()) << "round " << round;

            const std::string now = ReadTextFile(path);
            const std::vector<std::string> copies = CopiesIn(copyFolder, c.copyPrefix);
            if (now == versions[0] || now == versions[1]) {
                current = now == versions[1];
                ++seen[current];
            } else {
                // Killed half-way: the version being written is complete in its copy.
                bool complete = false;
                for (const std::string& copy : copies) {
                    const std::string kept = ReadTextFile(copy);
                    if (kept == versions[0] || kept == versions[1]) {
                        complete = true;
                        current = kept == versions[1];
                    }
                }
                ASSERT_TRUE(complete) << "round " << round << ": " << now.size()
                                      << " bytes, neither version and no complete copy";
                ++broken;
                // The user's next save puts the file right; the rounds go on from there.
                ASSERT_TRUE(WriteTextDocument(wxString::FromUTF8(path), versions[current]));
            }
            if (FileExists(dir.File("second name.txt"))) {
                ASSERT_EQ(std::filesystem::hard_link_count(path), 2u) << "round " << round;
                ASSERT_TRUE(ReadTextFile(dir.File("second name.txt")) == ReadTextFile(path))
                    << "round " << round;
            }
            // Each round judges only its own copy.
            for (const std::string& copy : copies) std::filesystem::remove(copy);
        }
        EXPECT_GT(seen[0] + seen[1], 0);
        // The next complete write brings the file back whole and leaves no copy.
        ASSERT_TRUE(WriteTextDocument(wxString::FromUTF8(path), versions[1]));
        EXPECT_TRUE(ReadTextFile(path) == versions[1]);
        EXPECT_TRUE(CopiesIn(copyFolder, c.copyPrefix).empty());
        ::unsetenv("XDG_STATE_HOME");
        std::printf(
            "%s: %d rounds, old %d, new %d, killed half-way with a complete copy %d, "
            "first write in a child %ld us\n",
            c.name, rounds, seen[0], seen[1], broken, static_cast<long>(times.first.count()));
    }
}

}  // namespace
