/*
 * Checks the pronunciation list on its way between memory and its XML file: the bytes written, the
 * pairs read back, and what happens when the file cannot be read or replaced. The list is shared
 * by the whole process, so a test sets, clears or loads it before relying on it, and empties it
 * between saving and loading so that only the load can supply the pairs. Loading also affects
 * saving: a file that did not load is left as it is, and edits go to another file that the save's
 * outcome names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <wx/xml/xml.h>

#include "pronunciation/pronunciation_store.h"
#include "settings/xml_guard.h"
#include "tests/pronunciation/pair_list.h"
#include "tests/support/temp_dir.h"

namespace {

// Also the exact result expected when an empty list is saved.
const std::string kShipped = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pronunciation/>\n";

// Saves `pairs` into a copy of the shipped file, empties the list in memory and loads it back.
Pairs SaveAndLoad(const Pairs& pairs, const TempDir& dir) {
    const std::string path = dir.File("PE.xml");
    WriteTextFile(path, kShipped);
    SetList(pairs);
    SaveWordXml(wxString::FromUTF8(path));
    // A failed load leaves the list as it was, so without this the saved pairs would be returned
    // as if they had been read from the file.
    SetList({});
    LoadWordXml(wxString::FromUTF8(path));
    return GetList();
}

TEST(PronunciationStore, SaveThenLoadGivesTheSameList) {
    // `saved` and `loaded` differ in two cases only: blank words and characters XML cannot carry.
    // A parser turns a raw "\r\n" into "\n", so that case passes only if the carriage return is
    // written as a reference. The literal "a\x01" is split before "b" because \x takes every hex
    // digit after it: unsplit, \x01b would be a single character.
    struct Case {
        const char* what;
        Pairs saved;
        Pairs loaded;
    } cases[] = {
        {"order and duplicates kept",
         {{"b", "bee"}, {"a", "ay"}, {"b", "bee"}, {"b", "bea"}, {"a", "ay"}},
         {{"b", "bee"}, {"a", "ay"}, {"b", "bee"}, {"b", "bea"}, {"a", "ay"}}},
        {"markup characters",
         {{"AT&T", "A T and T"}, {"<b>", "x > y"}, {"1 < 2 && 3 > 2", "]]> &amp; \"q\" 'a'"}},
         {{"AT&T", "A T and T"}, {"<b>", "x > y"}, {"1 < 2 && 3 > 2", "]]> &amp; \"q\" 'a'"}}},
        {"blank words read back empty",
         {{"   ", "x"}, {"y", " \t "}, {"", ""}},
         {{"", "x"}, {"y", ""}, {"", ""}}},
        {"spaces around other text kept", {{" a b ", "c  "}}, {{" a b ", "c  "}}},
        {"line ends and tabs inside words",
         {{"a\r\nb", "tab\there\n"}},
         {{"a\r\nb", "tab\there\n"}}},
        {"letters beyond ASCII",
         {{"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}},
         {{"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}}},
        {"characters XML cannot carry are left out",
         {{"a\x01"
           "b",
           "c\x1F"}},
         {{"ab", "c"}}},
        {"empty list", {}, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        EXPECT_EQ(SaveAndLoad(c.saved, dir), c.loaded) << c.what;
    }
}

TEST(PronunciationStore, EmptyListSavesAsRootWithoutChildren) {
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    // Starts with an entry in the file, so that matching the shipped bytes proves the entry was
    // removed and the root was closed in its short form.
    WriteTextFile(path,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<Pronunciation><W0><FindWord>a</FindWord><ReplaceWord>b</ReplaceWord>"
                  "</W0></Pronunciation>\n");
    SetList({});
    SaveWordXml(wxString::FromUTF8(path));
    EXPECT_EQ(ReadTextFile(path), kShipped);
    // A root without entries is a valid empty list and must clear this pair, unlike a file that
    // fails to load, which would leave it.
    SetList({{"stale", "pair"}});
    LoadWordXml(wxString::FromUTF8(path));
    EXPECT_EQ(GetList(), Pairs{});
}

TEST(PronunciationStore, SavedFileHasTheExactLayout) {
    // The fixture is the shipped root plus three pairs: entries W0..W2, FindWord before
    // ReplaceWord, indent step 3, markup escaped, a blank word written as it stands.
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    WriteTextFile(path, kShipped);
    SetList({{"AT&T", "A T and T"}, {"<tag>", "tag"}, {"Dr.", " "}});
    SaveWordXml(wxString::FromUTF8(path));
    EXPECT_EQ(ReadTextFile(path), ReadTextFile(DataFile("pronunciation/saved_three_pairs.xml")));
}

TEST(PronunciationStore, SaveKeepsRootNameAttributesAndDeclaration) {
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    WriteTextFile(path,
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                  "<Words lang=\"en\" note=\"a &amp; b\"><!-- old --><Old>x</Old>"
                  "<W0><FindWord>gone</FindWord><ReplaceWord>gone</ReplaceWord></W0></Words>");
    SetList({{"caf\xC3\xA9", "kafay"}});
    SaveWordXml(wxString::FromUTF8(path));

    const std::string bytes = ReadTextFile(path);
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("<Words lang=\"en\" note=\"a &amp; b\">"), std::string::npos) << bytes;
    // The saved entries replace everything inside the root, so the comment that stood there goes
    // as well.
    EXPECT_EQ(bytes.find("old"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("gone"), std::string::npos) << bytes;
    // The word is held in memory as UTF-8, where its last letter takes the two bytes C3 A9; in
    // ISO-8859-1 the same letter is the single byte E9.
    EXPECT_NE(bytes.find("caf\xE9"), std::string::npos) << "written in the file's own encoding";

    SetList({});
    LoadWordXml(wxString::FromUTF8(path));
    EXPECT_EQ(GetList(), (Pairs{{"caf\xC3\xA9", "kafay"}}));
}

// ASCII text as UTF-16 little-endian with a byte-order mark.
std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        // Each character becomes its own byte and then a zero byte, so "<?" gives 3C 00 3F 00.
        // This is right only for characters below 80 hex.
        out += c;
        out += '\0';
    }
    return out;
}

TEST(PronunciationStore, SaveWritesEveryWordInTheFilesOwnEncoding) {
    // Words beyond the encoding's letters must still come back: as character references.
    const Pairs list = {{"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC & <x>"},
                        {"\xF0\x9F\x99\x82", "smile"}};
    struct Case {
        const char* encoding;
        std::string declaration;  // as the saved file starts
    } cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"},
        {"us-ascii", "<?xml version=\"1.0\" encoding=\"us-ascii\"?>\n"},
        {"UTF-16", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("PE.xml");
        const std::string file =
            "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?>\n<R/>";
        // The bytes must agree with the declaration, so the UTF-16 case is converted and gets a
        // byte-order mark. The expected start of the saved file includes that mark.
        WriteTextFile(path, std::string(c.encoding) == "UTF-16" ? Utf16Le(file) : file);
        SetList(list);
        SaveWordXml(wxString::FromUTF8(path));
        const std::string saved = ReadTextFile(path);
        EXPECT_EQ(saved.rfind(c.declaration, 0), 0u) << c.encoding;
        SetList({});
        LoadWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(GetList(), list) << c.encoding;
    }
}

// A name cannot carry a character reference: a root whose name or attribute names hold a
// character the file's encoding lacks is saved in UTF-8, and the saved file loads again.
TEST(PronunciationStore, NamesTheEncodingCannotHoldAreSavedInUtf8) {
    const Pairs list = {{"caf\xC3\xA9", "kafay"}, {"\xCE\xBB", "lambda"}};
    struct Case {
        const char* name;
        std::string file;
        const char* declared;  // the saved file's encoding
    } cases[] = {
        {"attribute name the encoding lacks",
         "<?xml version=\"\" encoding=\"windows-1253\"?><on \xff=\"\"></on>", "UTF-8"},
        {"root name and attribute in the encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?><\xcb\xdd\xe5\xe5\xe9\xf2 "
         "\xe3=\"1\"/>",
         "ISO-8859-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("PE.xml");
        WriteTextFile(path, c.file);
        // The load comes first because a file that did not load is not saved over. The pairs it
        // gives do not matter, as the list is replaced on the next line.
        LoadWordXml(wxString::FromUTF8(path));
        SetList(list);
        ASSERT_EQ(SaveWordXml(wxString::FromUTF8(path)).kind, PeSaveOutcome::Kind::Saved);
        const std::string saved = ReadTextFile(path);
        EXPECT_NE(saved.find(std::string("encoding=\"") + c.declared + "\""), std::string::npos)
            << saved;
        SetList({});
        LoadWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(GetList(), list) << saved;
        // And the next save of that file is the same file.
        ASSERT_EQ(SaveWordXml(wxString::FromUTF8(path)).kind, PeSaveOutcome::Kind::Saved);
        // Once the encoding has been settled by the first save, a second one must not change a
        // single byte.
        EXPECT_EQ(ReadTextFile(path), saved);
    }
}

TEST(PronunciationStore, SaveMakesTheFileWhenThereIsNone) {
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    // Loading a missing file must not count as a failed load: the save below has to create PE.xml
    // itself rather than keep the edits in a file beside it.
    LoadWordXml(wxString::FromUTF8(path));
    SetList({{"a", "b"}, {"c", "d"}});
    EXPECT_EQ(SaveWordXml(wxString::FromUTF8(path)).kind, PeSaveOutcome::Kind::Saved);
    auto doc = LoadXmlFile(path);
    ASSERT_TRUE(doc);
    // With no file to take a root from, the save uses the name the shipped file has.
    EXPECT_EQ(doc->GetRoot()->GetName(), "Pronunciation");
    SetList({});
    LoadWordXml(wxString::FromUTF8(path));
    EXPECT_EQ(GetList(), (Pairs{{"a", "b"}, {"c", "d"}}));
}

// The user's own list in a file this program cannot read must survive the editor: closing it
// unedited writes nothing, and edits go to a new file beside it.
TEST(PronunciationStore, AFileThatDidNotLoadIsNeverRewritten) {
    // The entries fail for different reasons: no content, a cut-off document, plain text, an
    // unescaped "&", an encoding nobody knows, and a multi-byte encoding. The last is also
    // refused, so its contents must be kept like the others.
    const std::string files[] = {
        "",
        "<Pronunciation><W0>",
        "not xml at all",
        "<P><W0><FindWord>AT&T</FindWord><ReplaceWord>A T and T</ReplaceWord></W0></P>",
        "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><P/>",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><P><W0><F>\x82\xa0</F><R>a</R></W0></P>",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TempDir dir;
        const std::string path = dir.File("PE.xml");
        WriteTextFile(path, file);
        SetList({});
        LoadWordXml(wxString::FromUTF8(path));
        ASSERT_EQ(GetList(), Pairs{});

        // Nothing has changed since the failed load, so the save leaves the file alone. It still
        // gives a reason, and it makes no file beside the original.
        PeSaveOutcome outcome = SaveWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(outcome.kind, PeSaveOutcome::Kind::LeftAlone);
        EXPECT_FALSE(outcome.reason.empty());
        EXPECT_EQ(ReadTextFile(path), file);
        EXPECT_FALSE(FileExists(dir.File("PE.edited.xml")));

        // Index -1 appends. This edit is what turns the outcome of the same save call from
        // LeftAlone into KeptBeside.
        ModifyWordPE(-1, "new", "pair");
        outcome = SaveWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(outcome.kind, PeSaveOutcome::Kind::KeptBeside);
        EXPECT_EQ(outcome.keptPath, dir.File("PE.edited.xml"));
        EXPECT_EQ(ReadTextFile(path), file);
        // A second session's edits do not replace the first one's either.
        ModifyWordPE(-1, "more", "pairs");
        outcome = SaveWordXml(wxString::FromUTF8(path));
        // PE.edited.xml already exists from the save before, so the next free name is taken and
        // the earlier copy stays as it was.
        EXPECT_EQ(outcome.keptPath, dir.File("PE.edited-2.xml"));
        EXPECT_EQ(ReadTextFile(path), file);

        SetList({});
        LoadWordXml(wxString::FromUTF8(dir.File("PE.edited-2.xml")));
        // The list in memory was not cleared between the two saves, so the second file holds both
        // pairs.
        EXPECT_EQ(GetList(), (Pairs{{"new", "pair"}, {"more", "pairs"}}));
    }
}

TEST(PronunciationStore, AFileDamagedAfterLoadingIsNotReplacedEither) {
    TempDir dir;
    const std::string path = dir.File("PE.xml");
    WriteTextFile(path, kShipped);
    LoadWordXml(wxString::FromUTF8(path));
    ModifyWordPE(-1, "a", "b");
    // The file loaded well, so the result of the load alone would permit a replacement. The save
    // has to look at the file again and find that it can no longer be read.
    WriteTextFile(path, "<Pronunciation><W0>");  // another program broke it meanwhile
    const PeSaveOutcome outcome = SaveWordXml(wxString::FromUTF8(path));
    EXPECT_EQ(outcome.kind, PeSaveOutcome::Kind::KeptBeside);
    EXPECT_EQ(ReadTextFile(path), "<Pronunciation><W0>");
    EXPECT_TRUE(FileExists(dir.File("PE.edited.xml")));

    // A file that loaded is saved over as ever.
    WriteTextFile(path, kShipped);
    // Loading the repaired file empties the list and lifts the refusal: the next save goes to
    // PE.xml itself again.
    LoadWordXml(wxString::FromUTF8(path));
    ModifyWordPE(-1, "a", "b");
    EXPECT_EQ(SaveWordXml(wxString::FromUTF8(path)).kind, PeSaveOutcome::Kind::Saved);
    EXPECT_NE(ReadTextFile(path).find("<FindWord>a</FindWord>"), std::string::npos);
}

// Needs an ordinary user, because root may read a file whatever its mode. Mode 0200 permits
// writing but not reading, so a save that only tried to write could succeed and lose the contents.
// The mode is set back to 0600 before the last check, which has to read the file.
bool UnreadableFileIsKept(const std::string& folder) {
    const std::string path = folder + "/PE.xml";
    ::chmod(path.c_str(), 0200);
    SetList({});
    LoadWordXml(wxString::FromUTF8(path));
    ModifyWordPE(-1, "x", "y");
    const PeSaveOutcome outcome = SaveWordXml(wxString::FromUTF8(path));
    ::chmod(path.c_str(), 0600);
    return outcome.kind == PeSaveOutcome::Kind::KeptBeside &&
           outcome.reason == "you do not have permission to read it" &&
           ReadTextFile(path) == kShipped;
}

TEST(PronunciationStore, AnUnreadableFileIsKept) {
    TempDir dir;
    WriteTextFile(dir.File("PE.xml"), kShipped);
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), &UnreadableFileIsKept));
}

// Mode 0555 on the program folder stops new files there, so neither a replacement for PE.xml nor a
// copy beside it can be made. XDG_STATE_HOME sends the rescued copy to a folder inside the test's
// own directory. The mode goes back to 0755 before returning, so that the temporary directory can
// be emptied.
bool EditsOfAnUnwritableListAreKeptInTheStateFolder(const std::string& folder) {
    const std::string path = folder + "/program/PE.xml";
    ::setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    ::chmod((folder + "/program").c_str(), 0555);
    LoadWordXml(wxString::FromUTF8(path));
    // Unedited: nothing to keep, nothing said.
    const bool untouched =
        SaveWordXml(wxString::FromUTF8(path)).kind == PeSaveOutcome::Kind::LeftAlone;
    ModifyWordPE(-1, "x", "y");
    const PeSaveOutcome outcome = SaveWordXml(wxString::FromUTF8(path));
    ::chmod((folder + "/program").c_str(), 0755);
    // Cleared first, so that the pair compared at the end can only come from the kept file.
    SetList({});
    LoadWordXml(wxString::FromUTF8(outcome.keptPath));
    return untouched && outcome.kind == PeSaveOutcome::Kind::KeptElsewhere &&
           outcome.reason == "you do not have permission to write there" &&
           outcome.keptPath == folder + "/state/parlance/PE.edited.xml" &&
           ReadTextFile(path) == kShipped && GetList() == Pairs{{"x", "y"}};
}

TEST(PronunciationStore, EditsOfAListThatCannotBeWrittenAreKeptElsewhere) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("program"));
    // A sibling of the program folder, so it stays writable when that folder is locked. The save
    // has to make the "parlance" folder inside it by itself.
    std::filesystem::create_directories(dir.File("state"));
    WriteTextFile(dir.File("program/PE.xml"), kShipped);
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), &EditsOfAnUnwritableListAreKeptInTheStateFolder));
}

TEST(PronunciationStore, LoadsEverySingleByteEncodingAFileMayDeclare) {
    // The euro sign is byte 80 in windows-1252 and A4 in ISO-8859-15, so decoding has to follow
    // the declaration. In the ISO-8859-2 case the literals are split before "d", since that is a
    // hex digit and would join the escape in front of it.
    struct Case {
        const char* encoding;
        std::string word;      // in that encoding
        std::string expected;  // UTF-8
    } cases[] = {
        {"windows-1252", "caf\xe9 \x80 \x93q\x94",
         "caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d"},
        {"ISO-8859-2",
         "\xb3\xf3"
         "d\xbc",
         "\xc5\x82\xc3\xb3"
         "d\xc5\xba"},
        {"ISO-8859-15", "\xa4\xbd", "\xe2\x82\xac\xc5\x93"},
        {"windows-1251", "\xcf\xf0\xe8", "\xd0\x9f\xd1\x80\xd0\xb8"},
        {"ISO-8859-7", "\xe1\xe2", "\xce\xb1\xce\xb2"},
        {"KOI8-R", "\xf0\xd2\xc9", "\xd0\x9f\xd1\x80\xd0\xb8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        TempDir dir;
        const std::string path = dir.File("PE.xml");
        WriteTextFile(path, "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) +
                                "\"?>\n<P><W0><F>" + c.word + "</F><R>r</R></W0></P>");
        SetList({});
        LoadWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(GetList(), (Pairs{{c.expected, "r"}}));
        // Saved back in its own encoding, with a word it cannot hold as a reference.
        ModifyWordPE(-1, wxString::FromUTF8("\xe6\x97\xa5"), "x");
        ASSERT_EQ(SaveWordXml(wxString::FromUTF8(path)).kind, PeSaveOutcome::Kind::Saved);
        const std::string saved = ReadTextFile(path);
        EXPECT_NE(saved.find("encoding=\"" + std::string(c.encoding) + "\""), std::string::npos);
        // Finding the original bytes shows that letters the encoding has are written directly and
        // not as references.
        EXPECT_NE(saved.find(c.word), std::string::npos);
        // The bytes E6 97 A5 are the UTF-8 form of U+65E5. None of these encodings has that
        // character, so it is written as a hexadecimal reference.
        EXPECT_NE(saved.find("&#x65E5;"), std::string::npos);
        SetList({});
        LoadWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(GetList(), (Pairs{{c.expected, "r"}, {"\xe6\x97\xa5", "x"}}));
    }
}

TEST(PronunciationStore, LoadTakesEntriesAndWordsByPosition) {
    // The first child element of an entry is the source word and the second the replacement,
    // whatever their names. An entry with fewer children still gives a pair, with empty strings
    // for what is lacking, so later entries keep their row. Text directly inside an entry, as in
    // W2, is not a word.
    struct Case {
        const char* what;
        std::string body;  // inside the root element
        Pairs expected;
    } cases[] = {
        {"other element names",
         "<Entry><Source>from</Source><Target>to</Target></Entry><x><B>2</B><A>1</A></x>",
         {{"from", "to"}, {"2", "1"}}},
        {"names swapped are still taken by position",
         "<W0><ReplaceWord>first</ReplaceWord><FindWord>second</FindWord></W0>",
         {{"first", "second"}}},
        {"indented file",
         "\n   <W0>\n      <FindWord>a</FindWord>\n      <ReplaceWord>b</ReplaceWord>\n   </W0>\n",
         {{"a", "b"}}},
        {"CDATA text", "<W0><F><![CDATA[a<b]]></F><R>c</R></W0>", {{"a<b", "c"}}},
        {"a third child is ignored", "<W0><F>a</F><R>b</R><X>c</X></W0>", {{"a", "b"}}},
        {"empty words", "<W0><F/><R></R></W0>", {{"", ""}}},
        {"fewer than two children give empty words",
         "<W0><F>only</F></W0><W1/><W2>bare text</W2><W3><F>a</F><R>b</R></W3>",
         {{"only", ""}, {"", ""}, {"", ""}, {"a", "b"}}},
        {"root without children", "", {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("PE.xml");
        WriteTextFile(path, "<?xml version=\"1.0\"?><Root>" + c.body + "</Root>");
        // Must be gone in every case, even for the root without children: a load replaces the list
        // and does not add to it.
        SetList({{"stale", "pair"}});
        LoadWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(GetList(), c.expected) << c.what;
    }
}

TEST(PronunciationStore, LoadLeavesTheListWhenTheFileHasNoRoot) {
    // "(missing)" is a marker for which no file is written. The last entry needs its explicit
    // length of 3, because it begins with a zero byte and would otherwise become an empty string,
    // the same as the second entry.
    const std::string files[] = {"(missing)",
                                 "",
                                 "   \n",
                                 "<Root><W0>",
                                 "<?xml version=\"1.0\"?>",
                                 std::string("\x00\xff\xfe", 3)};
    for (const auto& file : files) {
        TempDir dir;
        const std::string path = dir.File("PE.xml");
        if (file != "(missing)") WriteTextFile(path, file);
        // Two pairs, so that a load which dropped or changed only part of the list before failing
        // would show.
        SetList({{"kept", "pair"}, {"and", "another"}});
        LoadWordXml(wxString::FromUTF8(path));
        EXPECT_EQ(GetList(), (Pairs{{"kept", "pair"}, {"and", "another"}})) << file;
    }
}

TEST(PronunciationStore, ModifyAppendsOrOverwrites) {
    SetList({});
    ModifyWordPE(-1, "a", "1");
    EXPECT_EQ(GetList(), (Pairs{{"a", "1"}}));
    ModifyWordPE(-1, "b", "2");
    // Adding a pair that is already there appends it again: duplicates are neither merged nor
    // refused.
    ModifyWordPE(-1, "a", "1");
    EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"b", "2"}, {"a", "1"}}));
    // An index from 0 up overwrites both words of that pair in place, so the length and the
    // neighbours stay the same.
    ModifyWordPE(1, "B", "two");
    EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"B", "two"}, {"a", "1"}}));
}

TEST(PronunciationStore, DeleteMovesTheRestUp) {
    SetList({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    DeleteWordPE(1);
    EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"c", "3"}, {"d", "4"}}));
    // After the first deletion "d" has moved from index 3 to 2, so this removes the last pair,
    // where nothing is left to move up.
    DeleteWordPE(2);
    EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"c", "3"}}));
    DeleteWordPE(0);
    EXPECT_EQ(GetList(), (Pairs{{"c", "3"}}));
    DeleteWordPE(0);
    EXPECT_EQ(GetList(), Pairs{});
    // The global length has to fall with each deletion, reaching 0 after the fourth.
    EXPECT_EQ(WordReplaceLen, 0);
}

}  // namespace
