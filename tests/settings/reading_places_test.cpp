/*
 * Checks the list that remembers, for each document, the reading position and bookmarks. A
 * document is identified by its path together with values taken from its contents; Keep reads the
 * stored list, puts the new entry in front and writes the list back, and Find or Load read it
 * again. Format and Parse convert between entries and the bytes of the file, which lets the tests
 * build damaged files and judge what a killed writer left. Every test works on a list file in its
 * own temporary folder, and the last one runs the writer in child processes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/atomic_file.h"
#include "settings/document_key.h"
#include "settings/reading_places.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writing_child.h"

namespace fs = std::filesystem;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failure the test goes on with a default key.
DocumentKey KeyOf(const std::string& path) {
    DocumentKey key;
    EXPECT_TRUE(DocumentKeyOf(path, &key)) << path;
    return key;
}

ReadingPlace Place(long pos, long top, std::vector<Bookmark> marks = {}) {
    ReadingPlace place;
    place.pos = pos;
    place.topLine = top;
    place.bookmarks = std::move(marks);
    return place;
}

// The text is the same on every call, so equal arguments give equal files. Lines have 60
// characters and the letters repeat every 23, 'a' to 'w'; with fill 'A' they run from 'A' to 'W',
// which gives another text of the same length. '#' never occurs, so writing one is always a real
// change.
std::string Book(size_t bytes, char fill = 'a') {
    std::string text;
    text.reserve(bytes);
    for (size_t i = 0; text.size() < bytes; ++i)
        text += (i % 61 == 60) ? '\n' : static_cast<char>(fill + i % 23);
    text.resize(bytes);
    return text;
}

}  // namespace

// Each change a user or another program makes to a document kept by its place; the place
// must then not be given out, so that the document starts at the top.
TEST(ReadingPlaces, KeyNoLongerMatchesAfterTheFileIsEditedOrReplaced) {
    struct Case {
        const char* what;
        size_t size;
        std::function<void(std::string&)> change;
        bool stillFound;
    };
    // The large cases reach 300000 bytes, well over twice 64 KB, so there is a middle part outside
    // both ends. Index 10 lies in the first 64 KB and 299990 in the last. The chapter inserted at
    // 150000 leaves both ends as they were and lengthens the file by 15 bytes to 300015.
    const std::vector<Case> cases = {
        {"unchanged", 1000, [](std::string&) {}, true},
        {"rewritten with the same bytes", 1000, [](std::string&) {}, true},
        {"one letter changed", 1000, [](std::string& t) { t[500] = '#'; }, false},
        {"a line appended", 1000, [](std::string& t) { t += "more\n"; }, false},
        {"cut short", 1000, [](std::string& t) { t.resize(900); }, false},
        {"another book of the same size", 1000, [](std::string& t) { t = Book(t.size(), 'A'); },
         false},
        {"emptied", 1000, [](std::string& t) { t.clear(); }, false},
        {"large: a letter in the first 64 KB", 300000, [](std::string& t) { t[10] = '#'; }, false},
        {"large: a letter in the last 64 KB", 300000,
         [](std::string& t) { t[t.size() - 10] = '#'; }, false},
        {"large: a chapter added in the middle", 300000,
         [](std::string& t) { t.insert(150000, "A new chapter.\n"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string doc = dir.File("book.txt");
        std::string text = Book(c.size);
        WriteTextFile(doc, text);
        ReadingPlaces places(dir.File("places"));
        // The key is taken from the file as it is now, before the change, and KeyOf is called
        // again for the lookup. The emptied case therefore also needs a key for a file of no
        // bytes.
        ASSERT_TRUE(places.Keep(KeyOf(doc), Place(123, 4, {{50, "Start"}})));
        c.change(text);
        // The file is deleted and made anew even when its bytes stay the same. The first two cases
        // must still be found, so the key may not depend on the identity of the file on disk.
        fs::remove(doc);
        WriteTextFile(doc, text);
        ReadingPlace found;
        EXPECT_EQ(places.Find(KeyOf(doc), &found), c.stillFound);
        if (c.stillFound) {
            EXPECT_EQ(found, Place(123, 4, {{50, "Start"}}));
        }
    }
}

TEST(ReadingPlaces, KeyOfAFileThatIsNotThereOrNoRegularFileFails) {
    TempDir dir;
    DocumentKey key;
    EXPECT_FALSE(DocumentKeyOf(dir.File("missing.txt"), &key));
    // A folder can exist and be opened but has no text to keep a place in, so it must not get a
    // key.
    EXPECT_FALSE(DocumentKeyOf(dir.Path(), &key));
}

TEST(ReadingPlaces, SamePathKeptAgainReplacesItsEntryAndGoesFirst) {
    TempDir dir;
    WriteTextFile(dir.File("a.txt"), "first");
    WriteTextFile(dir.File("b.txt"), "second");
    ReadingPlaces places(dir.File("places"));
    ASSERT_TRUE(places.Keep(KeyOf(dir.File("a.txt")), Place(1, 0)));
    ASSERT_TRUE(places.Keep(KeyOf(dir.File("b.txt")), Place(2, 0)));
    // The edit gives the same path a different key. If Keep replaced only entries whose whole key
    // matches, the outdated one would stay and the list would hold three entries instead of two.
    WriteTextFile(dir.File("a.txt"), "first, edited");
    ASSERT_TRUE(places.Keep(KeyOf(dir.File("a.txt")), Place(3, 1)));
    const auto entries = places.Load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, KeyOf(dir.File("a.txt")));
    EXPECT_EQ(entries[0].place, Place(3, 1));
    EXPECT_EQ(entries[1].place, Place(2, 0));
}

TEST(ReadingPlaces, KeepsOnlyTheMostRecentDocumentsAndBookmarks) {
    TempDir dir;
    ReadingPlaces places(dir.File("places"));
    const size_t opened = ReadingPlaces::kMostDocuments + 25;
    for (size_t i = 0; i < opened; ++i) {
        // Keep takes a finished key, so these documents need not exist on disk.
        DocumentKey key{"/books/" + std::to_string(i) + ".txt", i, i * 7};
        ASSERT_TRUE(places.Keep(key, Place(static_cast<long>(i), 0)));
    }
    std::vector<Bookmark> many;
    // Both 150 bookmarks and names of 300 bytes go over their limits, so one Keep tests the cut in
    // number and in length.
    for (long i = 0; i < 150; ++i) many.push_back({i, std::string(300, 'n')});
    // A name cut at its limit must not end in half a character: "é" is two bytes.
    many[0].name = std::string(ReadingPlaces::kMostNameBytes - 1, 'x') + "\xC3\xA9";
    const DocumentKey newest{"/books/newest.txt", 1, 2};
    ASSERT_TRUE(places.Keep(newest, Place(9, 0, many)));

    const auto entries = places.Load();
    ASSERT_EQ(entries.size(), ReadingPlaces::kMostDocuments);
    EXPECT_EQ(entries.front().key, newest);
    // The last numbered document comes right behind the newest, which shows that order follows the
    // calls to Keep, latest first.
    EXPECT_EQ(entries[1].key.path, "/books/" + std::to_string(opened - 1) + ".txt");
    // The oldest fell off.
    EXPECT_EQ(entries.back().key.path,
              "/books/" + std::to_string(opened - ReadingPlaces::kMostDocuments + 1) + ".txt");
    const auto& marks = entries.front().place.bookmarks;
    ASSERT_EQ(marks.size(), ReadingPlaces::kMostBookmarks);
    // The two bytes of the last letter straddle the limit: the first would still fit, the second
    // not. The whole letter is dropped, so this name is one byte shorter than the limit, while the
    // plain one below fills it exactly.
    EXPECT_EQ(marks[0].name, std::string(ReadingPlaces::kMostNameBytes - 1, 'x'));
    EXPECT_EQ(marks[1].name.size(), ReadingPlaces::kMostNameBytes);
    // Even full, the list stays small.
    EXPECT_LT(fs::file_size(dir.File("places")), 200u * 1024);
}

TEST(ReadingPlaces, NamesAndPathsWithTabsNewlinesAndBackslashesComeBackAsKept) {
    TempDir dir;
    ReadingPlaces places(dir.File("places"));
    // Tab and newline separate fields and lines in the file, and the backslash starts an escape,
    // so all three must be escaped within a path. The last number has all 64 bits set, which fails
    // if it is read as a signed or narrower value.
    const DocumentKey key{"/odd\tfolder/new\nline\\book.txt", 42, 0xFFFFFFFFFFFFFFFFULL};
    ASSERT_TRUE(
        places.Keep(key, Place(7, 3, {{5, "a\\t b\\"}, {6, "Chapter 1 \xE2\x80\x94 Storm"}})));
    ReadingPlace found;
    ASSERT_TRUE(places.Find(key, &found));
    // The first name holds a backslash followed by the letter t, which must not come back as a
    // tab, and ends in a backslash, which must not swallow the separator after it.
    EXPECT_EQ(found, Place(7, 3, {{5, "a\\t b\\"}, {6, "Chapter 1 \xE2\x80\x94 Storm"}}));
}

// A file damaged by hand, by a disk or by another program is passed over, and the next Keep
// replaces it with a good one.
TEST(ReadingPlaces, DamagedFileIsIgnoredAndReplacedAtTheNextKeep) {
    const std::string good =
        ReadingPlaces::Format({{{"/b.txt", 5, 6}, Place(10, 1, {{3, "Mark"}})}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Two cuts are computed from the good text. Dropping 4 bytes removes exactly "end\n". The
    // header line takes 26 bytes, so the search from 30 finds the tab at 34, right after "/b.txt",
    // and the line stops there. The noise needs its explicit length of 11, because it starts with
    // a zero byte that would otherwise end the string at once.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"binary noise", std::string("\x00\xFF\x13garbage\n", 11)},
        {"another header", "parlance reading places 2\nend\n"},
        {"cut short before its end line", good.substr(0, good.size() - 4)},
        {"cut inside a line", good.substr(0, good.find('\t', 30))},
        {"a letter in a number",
         "parlance reading places 1\nD\t/b.txt\t5x\t0000000000000006\t1\t1\nend\n"},
        {"a negative place",
         "parlance reading places 1\nD\t/b.txt\t5\t0000000000000006\t-1\t1\nend\n"},
        {"a bookmark before any document", "parlance reading places 1\nB\t3\tMark\nend\n"},
        {"a field too many",
         "parlance reading places 1\nD\t/b.txt\t5\t0000000000000006\t1\t1\t9\nend\n"},
        {"a broken escape",
         "parlance reading places 1\nD\t/b\\q.txt\t5\t0000000000000006\t1\t1\nend\n"},
        {"text after the end", good + "D\t/c.txt\t1\t0000000000000001\t1\t1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteTextFile(dir.File("places"), c.bytes);
        ReadingPlaces places(dir.File("places"));
        // One bad line discards the whole file: entries read before the damage must not be given
        // out either.
        EXPECT_TRUE(places.Load().empty());
        ReadingPlace found;
        // This is the key the damaged files carry, so an entry that slipped through a
        // half-finished parse would be found here.
        EXPECT_FALSE(places.Find({"/b.txt", 5, 6}, &found));
        ASSERT_TRUE(places.Keep({"/a.txt", 1, 2}, Place(4, 0)));
        const auto entries = places.Load();
        // Exactly one entry means that Keep started from an empty list and did not carry over
        // anything from the damaged file.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].place, Place(4, 0));
    }
    // The good file itself parses: the cases above fail for their damage only.
    std::vector<ReadingPlaces::Entry> parsed;
    EXPECT_TRUE(ReadingPlaces::Parse(good, &parsed));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].place, Place(10, 1, {{3, "Mark"}}));
}

TEST(ReadingPlaces, FileLargerThanItsLimitIsNotRead) {
    TempDir dir;
    std::string bytes = ReadingPlaces::Format({{{"/b.txt", 5, 6}, Place(10, 1)}});
    // The padding goes in front of the closing "end\n", the last 4 bytes, and is shaped as a
    // bookmark line of the document above it. The name alone has kMostFileBytes bytes, so the file
    // is certain to be over the limit.
    bytes.insert(bytes.size() - 4,
                 std::string(ReadingPlaces::kMostFileBytes, 'x').insert(0, "B\t1\t") + "\n");
    WriteTextFile(dir.File("places"), bytes);
    ReadingPlaces places(dir.File("places"));
    EXPECT_TRUE(places.Load().empty());
}

// A writer killed at any moment leaves the old list or the new one, whole.
TEST(ReadingPlaces, KillDuringKeepLeavesTheOldOrTheNewListWhole) {
    TempDir dir;
    const std::string file = dir.File("places");
    // Large enough that a kill often lands inside the write.
    auto listOf = [](int version) {
        std::vector<ReadingPlaces::Entry> entries;
        // Stops one short of the limit, which leaves room for "/now": adding it pushes no other
        // entry out, and a whole list has either kMostDocuments - 1 or kMostDocuments entries.
        for (size_t i = 0; i + 1 < ReadingPlaces::kMostDocuments; ++i)
            entries.push_back({{"/books/" + std::to_string(i), i, i},
                               Place(static_cast<long>(i), version, {{1, "mark"}})});
        return entries;
    };
    auto save = [&](int version) {
        // Keep reads the list back first: seeded with the other version's list, it writes
        // version's place in front of it.
        ReadingPlaces places(file);
        // Version 0 writes place 1 and version 1 writes place 2. Place 0 is never written, since
        // it stands for a list without "/now".
        places.Keep({"/now", 1, 1}, Place(version + 1, version + 1));
    };
    ASSERT_TRUE(AtomicWriteFile(file, ReadingPlaces::Format(listOf(0))));
    WriteTimes times;
    ASSERT_TRUE(MeasureChildWrites(save, &times)) << "a writing child never reported";
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(33);
    int sawOld = 0, sawNew = 0;
    // 0 before any write of "/now", else the place the last complete write gave it (1 or 2).
    auto versionIn = [](const std::vector<ReadingPlaces::Entry>& entries) {
        // front() needs a list that is not empty; in the loop the size is asserted before this is
        // called.
        return entries.front().key.path == "/now" ? entries.front().place.pos : 0L;
    };
    // Read from the file rather than assumed to be 0, because measuring has already run writers on
    // it. From 0 or 2 the child starts with save(0) and place 1, from 1 with save(1) and place 2,
    // so its first complete write is always visible as a change.
    long fileVersion = versionIn(ReadingPlaces(file).Load());
    for (int round = 0; round < 60; ++round) {
        // The child first writes the place the file does not hold.
        WritingChild child(save, fileVersion == 1 ? 1 : 0);
        ASSERT_TRUE(child.Ok() && child.WaitStarted()) << "round " << round;
        // Even rounds kill within the time of a first write, when the old list may still be in
        // place. Odd rounds wait for one finished write and then kill during a later one, so both
        // situations are tried 30 times.
        std::chrono::microseconds span = times.first;
        if (round % 2) {
            ASSERT_TRUE(child.WaitWriteDone()) << "round " << round;
            span = times.later;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, span.count())(random)));
        // The file is examined only once the kill has succeeded, as a child still running could
        // replace it between reading and judging.
        ASSERT_TRUE(child.Kill()) << "round " << round;
        std::string bytes;
        std::vector<ReadingPlaces::Entry> entries;
        // Parses the raw bytes instead of calling Load, which returns an empty list for a damaged
        // file and would blur the very failure looked for here.
        ASSERT_TRUE(ReadWholeFile(file, bytes) && ReadingPlaces::Parse(bytes, &entries))
            << "round " << round << ": not a whole list";
        ASSERT_GE(entries.size(), ReadingPlaces::kMostDocuments - 1) << "round " << round;
        const long version = versionIn(entries);
        // The file carries over from round to round, so a new version becomes the old one for the
        // next round.
        if (version == fileVersion)
            ++sawOld;
        else
            ++sawNew, fileVersion = version;
    }
    // Each outcome happened, so kills landed before and after a write completed.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
