#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "pronunciation/pe_file.h"
#include "pronunciation/pronunciation_store.h"
#include "settings/atomic_file.h"
#include "tests/pronunciation/pair_list.h"
#include "tests/support/temp_dir.h"

namespace {

// A process saving the list is killed at random moments; every time, PE.xml must be a complete
// file that holds one whole list, the one saved before or the one being saved.
TEST(PronunciationStoreKill, KilledSaveLeavesTheOldOrTheNewList) {
    const Pairs oldList = NumberedPairs("old", 2000);
    const Pairs newList = NumberedPairs("new", 3000);
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    WriteTextFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pronunciation/>\n");
    // Kill moments spread over a few saves' time, however fast this machine and build are.
    SetList(newList);
    const auto start = std::chrono::steady_clock::now();
    SaveWordXml(wxString::FromUTF8(path));
    const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    SetList(oldList);
    SaveWordXml(wxString::FromUTF8(path));

    // Starting a child costs more than a save in some builds (a sanitizer's shadow memory).
    const auto forkStart = std::chrono::steady_clock::now();
    const pid_t probe = ::fork();
    ASSERT_GE(probe, 0);
    if (probe == 0) _exit(0);
    ::waitpid(probe, nullptr, 0);
    const auto forkUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - forkStart);

    std::mt19937 random(20261215);
    std::uniform_int_distribution<long> delayUs(0, 4 * saveUs.count() + 2 * forkUs.count() + 2000);
    int sawOld = 0;
    int sawNew = 0;
    const int kRounds = 200;
    bool fileNew = false;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Alternate the two lists so that a kill can land in the middle of either save; the
            // first save to finish changes the file, however slowly the child starts.
            for (bool useNew = !fileNew;; useNew = !useNew) {
                SetList(useNew ? newList : oldList);
                SaveWordXml(wxString::FromUTF8(path));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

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
}

}  // namespace
