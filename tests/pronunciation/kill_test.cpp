#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "pronunciation/pe_file.h"
#include "pronunciation/pronunciation_store.h"
#include "settings/atomic_file.h"
#include "tests/pronunciation/pair_list.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writing_child.h"

namespace {

// A process saving the list is killed at random moments; every time, PE.xml must be a complete
// file that holds one whole list, the one saved before or the one being saved.
TEST(PronunciationStoreKill, KilledSaveLeavesTheOldOrTheNewList) {
    const Pairs oldList = NumberedPairs("old", 2000);
    const Pairs newList = NumberedPairs("new", 3000);
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    WriteTextFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pronunciation/>\n");
    const auto save = [&](int version) {
        SetList(version ? newList : oldList);
        SaveWordXml(wxString::FromUTF8(path));
    };
    // Kill moments come from saves timed in children of this run, however fast this machine
    // and build are right now.
    WriteTimes times;
    ASSERT_TRUE(MeasureChildWrites(save, &times)) << "a saving child never reported";
    save(0);

    std::mt19937 random(20261215);
    int sawOld = 0;
    int sawNew = 0;
    const int kRounds = 200;
    bool fileNew = false;
    for (int round = 0; round < kRounds; ++round) {
        // The child first saves the list the file does not hold, then the other one.
        WritingChild child(save, fileNew ? 0 : 1);
        ASSERT_TRUE(child.Ok() && child.WaitStarted()) << "round " << round;
        // Every other kill goes into the second save, once the first has completed.
        std::chrono::microseconds span = times.first;
        if (round % 2) {
            ASSERT_TRUE(child.WaitWriteDone()) << "round " << round;
            span = times.later;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, span.count())(random)));
        ASSERT_TRUE(child.Kill()) << "round " << round;

        std::string bytes;
        std::vector<WordPair> read;
        ASSERT_TRUE(ReadWholeFile(path, bytes) && ReadPeFile(bytes, read))
            << "round " << round << ": not a complete document";
        SetList({});
        LoadWordXml(wxString::FromUTF8(path));
        const Pairs loaded = GetList();
        if (loaded == oldList)
            ++sawOld, fileNew = false;
        else if (loaded == newList)
            ++sawNew, fileNew = true;
        else
            FAIL() << "round " << round << ": a list of " << loaded.size() << " pairs";
    }
    // Both outcomes occur, so the kills did land at different points of the saves.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    EXPECT_EQ(sawOld + sawNew, kRounds);
    std::printf("first save in a child %ld us, a later one %ld us; old %d, new %d\n",
                static_cast<long>(times.first.count()), static_cast<long>(times.later.count()),
                sawOld, sawNew);
}

}  // namespace
