/*
 * Exercises ReadIniFile and WriteIniFile on real XML files in temporary folders. A value is
 * addressed by a group element directly under the root and a key element inside that group; the
 * root's own name plays no part. A test typically puts a file in place, calls the store, and then
 * compares the value read back, the raw file text, or both. A read that finds nothing usable
 * returns the caller's default, and a write that cannot be done returns false with the file
 * unchanged, so the defaults passed here are mostly words that no file contains.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Used both to build input files and as the start of the expected output, so it has to match byte
// for byte, line break included, the declaration that a save writes.
const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One lookup with "dflt" as the default, so an expected "dflt" means that nothing usable was
// found. The content is a std::string because the binary row contains a NUL byte.
struct ReadCase {
    const char* what;
    std::string file;  // empty: no file at all
    const char* group;
    const char* key;
    const char* expected;
};

TEST(SettingsStore, ReadsFollowTheLookupRules) {
    // Each oddity has a value that a laxer lookup would return. Speed occurs twice, so taking the
    // last one gives 9; B sits only in the second FrmSet, so searching on past the first gives
    // "second"; Reader sits only in the lower-case readset, so ignoring case gives 5.
    const std::string full = std::string(kHeader) +
                             "<Root><ReadSet><Speed>7</Speed><Empty/><Blank>  </Blank>"
                             "<Speed>9</Speed></ReadSet>"
                             "<FrmSet><A>first</A></FrmSet><FrmSet><B>second</B></FrmSet>"
                             "<readset><Reader>5</Reader></readset></Root>";
    // The binary row passes its length, 12, because a conversion from the bare literal would stop
    // at the leading NUL and yield an empty string, which the loop takes to mean that no file is
    // wanted.
    const ReadCase cases[] = {
        {"existing key", full, "ReadSet", "Speed", "7"},
        {"first of two keys of one name", full, "ReadSet", "Speed", "7"},
        {"missing key", full, "ReadSet", "Reader", "dflt"},
        {"empty element reads as default", full, "ReadSet", "Empty", "dflt"},
        {"whitespace-only text reads as default", full, "ReadSet", "Blank", "dflt"},
        {"key only in the second group of a name", full, "FrmSet", "B", "dflt"},
        {"key in the first group of a name", full, "FrmSet", "A", "first"},
        {"group names are case-sensitive", full, "ReadSet", "Reader", "dflt"},
        {"missing group", full, "Nope", "Speed", "dflt"},
        {"empty root", std::string(kHeader) + "<Root/>", "ReadSet", "Speed", "dflt"},
        {"malformed file", "<Root><ReadSet><Speed>7</Speed>", "ReadSet", "Speed", "dflt"},
        {"binary file", std::string("\x00\x01\xff\xfe garbage", 12), "ReadSet", "Speed", "dflt"},
        {"empty file", "", "ReadSet", "Speed", "dflt"},
        {"escaped text", std::string(kHeader) + "<R><G><K>a &amp; &lt;b&gt;</K></G></R>", "G", "K",
         "a & <b>"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("Settings.xml");
        // Empty content normally means that no file is created. The row labelled "empty file" is
        // the exception and is recognised by that label, so changing the label would silently turn
        // it into a second missing-file case.
        if (!c.file.empty() || std::string(c.what) == "empty file") WriteTextFile(path, c.file);
        EXPECT_EQ(ReadIniFile(path, c.group, c.key, "dflt"), c.expected) << c.what;
    }
}

TEST(SettingsStore, MissingFileReadsDefaultAndIsNeverCreated) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    EXPECT_EQ(ReadIniFile(path, "ReadSet", "Speed", "0"), "0");
    EXPECT_FALSE(WriteIniFile(path, "ReadSet", "Speed", "3"));
    // The refused write must not leave an empty or partial file behind either.
    EXPECT_FALSE(FileExists(path));
}

TEST(SettingsStore, AddsMissingGroupAndKeysAtTheEnd) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    // Starting from a bare root, the first write has to create group and key, the second only a
    // key in the existing group, and the third another group after the first.
    WriteTextFile(path, std::string(kHeader) + "<Root/>\n");
    ASSERT_TRUE(WriteIniFile(path, "ReadSet", "Speed", "3"));
    ASSERT_TRUE(WriteIniFile(path, "ReadSet", "Reader", "2"));
    ASSERT_TRUE(WriteIniFile(path, "FrmSet", "IsWatchClipboard", "true"));
    // Comparing the whole file also pins the layout: three spaces per level, new elements in the
    // order of the writes, and a line break at the end.
    EXPECT_EQ(ReadTextFile(path), std::string(kHeader) +
                                      "<Root>\n"
                                      "   <ReadSet>\n"
                                      "      <Speed>3</Speed>\n"
                                      "      <Reader>2</Reader>\n"
                                      "   </ReadSet>\n"
                                      "   <FrmSet>\n"
                                      "      <IsWatchClipboard>true</IsWatchClipboard>\n"
                                      "   </FrmSet>\n"
                                      "</Root>\n");
}

TEST(SettingsStore, ReplacesExistingTextAndKeepsEverythingElse) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    WriteTextFile(path, std::string(kHeader) +
                            "<Parlance version=\"2\"><ReadSet><Reader>0</Reader><Speed>1</Speed>"
                            "</ReadSet><FrmSet><FontName>Serif</FontName></FrmSet></Parlance>");
    ASSERT_TRUE(WriteIniFile(path, "ReadSet", "Reader", "4"));
    // The input had everything below the root on one line, so a save lays out the whole document
    // again, not just the changed key. Root name, version attribute and the untouched keys have to
    // come through.
    EXPECT_EQ(ReadTextFile(path), std::string(kHeader) +
                                      "<Parlance version=\"2\">\n"
                                      "   <ReadSet>\n"
                                      "      <Reader>4</Reader>\n"
                                      "      <Speed>1</Speed>\n"
                                      "   </ReadSet>\n"
                                      "   <FrmSet>\n"
                                      "      <FontName>Serif</FontName>\n"
                                      "   </FrmSet>\n"
                                      "</Parlance>\n");
}

TEST(SettingsStore, EmptyElementGetsTextAndDuplicateGroupWritesGoToTheFirst) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    WriteTextFile(path, std::string(kHeader) +
                            "<R><FrmSet><IsShowText/></FrmSet><FrmSet><B>x</B></FrmSet></R>");
    ASSERT_TRUE(WriteIniFile(path, "FrmSet", "IsShowText", "true"));
    // B exists only in the second FrmSet, which lookups do not reach, so this write adds a new B
    // to the first group instead of changing x to y.
    ASSERT_TRUE(WriteIniFile(path, "FrmSet", "B", "y"));
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "IsShowText", "false"), "true");
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "B", "none"), "y");
    const std::string text = ReadTextFile(path);
    EXPECT_NE(text.find("<B>x</B>"), std::string::npos) << "second group untouched";
    // npos is the largest size_t, so a missing <B>y</B> fails here as well; that <B>x</B> is
    // present was established just above.
    EXPECT_LT(text.find("<B>y</B>"), text.find("<B>x</B>")) << "new key in the first group";
}

TEST(SettingsStore, MarkupInValuesRoundTrips) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    WriteTextFile(path, std::string(kHeader) + "<R/>");
    // Covers the five characters that XML has predefined entities for, plus a two-byte and a
    // four-byte UTF-8 sequence, the latter lying outside the 16-bit range.
    const wxString value = wxString::FromUTF8("a<b>&\"c' \xc3\xa9\xf0\x9f\x98\x80");
    ASSERT_TRUE(WriteIniFile(path, "FrmSet", "FontName", value));
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "FontName", ""), value);
}

// A value with characters XML cannot carry (NUL, control characters) once made the whole file
// unreadable, so every setting was lost; they are left out instead.
TEST(SettingsStore, CharactersXmlCannotCarryAreLeftOutOfValues) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    WriteTextFile(path, std::string(kHeader) + "<R><ReadSet><Speed>3</Speed></ReadSet></R>");
    // Built in pieces because a NUL inside a literal would end the converted string there.
    wxString value = "a";
    value += wxUniChar(0);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // "\x01c" would be the single character 0x1C.
    value +=
        "b\x01"
        "c\x1f\td";
    value += wxUniChar(0xFFFE);
    ASSERT_TRUE(WriteIniFile(path, "ReadSet", "Reader", value));
    // NUL, 0x01, 0x1F and U+FFFE are gone, but the tab stays, since XML allows it along with line
    // feed and carriage return.
    EXPECT_EQ(ReadIniFile(path, "ReadSet", "Reader", "lost"), "abc\td");
    EXPECT_EQ(ReadIniFile(path, "ReadSet", "Speed", "lost"), "3");
    EXPECT_TRUE(WriteIniFile(path, "ReadSet", "Speed", "4"));
    EXPECT_EQ(ReadIniFile(path, "ReadSet", "Speed", "lost"), "4");
}

// Text followed by a comment or element is indented on saving; that indentation once became part
// of the value when read back, so each write of any key changed the value and grew the file.
TEST(SettingsStore, TextBeforeMarkupKeepsItsValueOverWrites) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    WriteTextFile(path, std::string(kHeader) +
                            "<R><ReadSet><Reader>Anna<!-- picked by hand --></Reader>"
                            "<Speed>3 <x/>tail</Speed></ReadSet></R>");
    std::string previous;
    for (int i = 0; i < 3; ++i) {
        // The value alternates false, true, false, so writes 0 and 2 store the same thing and
        // their files can be compared. Any growth per save would show up as a difference.
        ASSERT_TRUE(WriteIniFile(path, "FrmSet", "IsShowText", i % 2 ? "true" : "false"));
        EXPECT_EQ(ReadIniFile(path, "ReadSet", "Reader", "lost"), "Anna") << "write " << i;
        // The value ends at the first child element, so "tail" is not part of it. The blank after
        // 3 was in the original text and must stay, while indentation added by a save must not
        // appear.
        EXPECT_EQ(ReadIniFile(path, "ReadSet", "Speed", "lost"), "3 ") << "write " << i;
        const std::string now = ReadTextFile(path);
        if (i == 0) previous = now;
        if (i == 2) {
            EXPECT_EQ(now, previous) << "the same write twice gives the same file";
        }
    }
}

TEST(SettingsStore, BadFilesAreLeftUntouchedByWrites) {
    // None of these has a complete root element to add a group to. The NUL row gives its length
    // because the literal alone would convert to an empty string.
    const std::string bad[] = {"", "not xml at all", "<Root><Open>", std::string("\0\0\0", 3),
                               "<?xml version=\"1.0\"?>"};
    for (const auto& content : bad) {
        TempDir dir;
        const std::string path = dir.File("Settings.xml");
        WriteTextFile(path, content);
        EXPECT_FALSE(WriteIniFile(path, "ReadSet", "Speed", "3"));
        EXPECT_EQ(ReadTextFile(path), content);
    }
}

const std::string kReadOnlyContent =
    std::string(kHeader) + "<R><ReadSet><Speed>1</Speed></ReadSet></R>";

// Passed to AsUnprivilegedUser as a plain function, so it gets only the folder and folds both
// checks, write refused and content intact, into one bool.
bool WriteFailsInReadOnlyFolder(const std::string& folder) {
    ::chmod(folder.c_str(), 0555);
    // Mode 0555 takes away the right to create, rename or delete entries in the folder. The result
    // is kept in a variable so that the mode can be restored before anything returns.
    const bool failed = !WriteIniFile(folder + "/Settings.xml", "ReadSet", "Speed", "3");
    ::chmod(folder.c_str(), 0755);
    return failed && ReadTextFile(folder + "/Settings.xml") == kReadOnlyContent;
}

TEST(SettingsStore, ReadOnlyFolderMakesWritesFailWithoutDamage) {
    TempDir dir;
    WriteTextFile(dir.File("Settings.xml"), kReadOnlyContent);
    // Root is not bound by permission bits, so with root's rights the write could succeed and the
    // test would prove nothing.
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), &WriteFailsInReadOnlyFolder));
}

TEST(SettingsStore, HugeValueAndDeepNestingDoNotCrash) {
    TempDir dir;
    const std::string path = dir.File("Settings.xml");
    const std::string huge(8 * 1024 * 1024, 'x');
    WriteTextFile(path, std::string(kHeader) + "<R><G><K>" + huge + "</K></G></R>");
    // The text is plain ASCII, so the length in characters equals the size in bytes, here 8388608.
    EXPECT_EQ(ReadIniFile(path, "G", "K", "").length(), huge.size());
    ASSERT_TRUE(WriteIniFile(path, "G", "K", "small"));
    EXPECT_EQ(ReadIniFile(path, "G", "K", ""), "small");

    // Text in many short lines reaches the parser piece by piece.
    std::string lines;
    for (int i = 0; i < 500000; ++i) lines += "a\n";
    WriteTextFile(path, std::string(kHeader) + "<R><G><K>" + lines + "</K></G></R>");
    // 500000 lines of two characters make 1000000; a reader that kept only the first or last piece
    // would come out far shorter.
    EXPECT_EQ(ReadIniFile(path, "G", "K", "").length(), lines.size());

    // Half a million nested elements would exhaust the stack of code that recurses once per level,
    // whether in parsing, searching, saving or freeing the tree.
    std::string deep = std::string(kHeader) + "<R>";
    for (int i = 0; i < 500000; ++i) deep += "<a>";
    for (int i = 0; i < 500000; ++i) deep += "</a>";
    deep += "</R>";
    WriteTextFile(path, deep);
    // This gives the default even if the file is parsed, because the nested elements hold no text.
    // The refused write that follows is what shows that the document is rejected as a whole, since
    // a missing group would otherwise be added.
    EXPECT_EQ(ReadIniFile(path, "a", "a", "dflt"), "dflt");
    EXPECT_FALSE(WriteIniFile(path, "G", "K", "v"));
    EXPECT_EQ(ReadTextFile(path), deep);
}

}  // namespace

namespace {

// ASCII text as UTF-16 with a byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each character becomes two bytes, with the zero byte first in big-endian order: '<' turns
    // into 00 3C, or 3C 00 in little-endian.
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

}  // namespace

// Every setting of a file in another encoding survives a write: the file is written back in
// UTF-8, which the reader always reads.
TEST(SettingsStore, AFileInAnotherEncodingIsWrittenBackReadably) {
    // The byte E9 is é in both windows-1252 and ISO-8859-1 but is not valid UTF-8 before '<', so
    // the name reads correctly only if the declared encoding is honoured. As UTF-8 it becomes C3
    // A9.
    const std::string body =
        "<Parlance><ReadSet><Speed>3</Speed><Reader>7</Reader></ReadSet>"
        "<FrmSet><FontName>Caf\xE9</FontName></FrmSet></Parlance>";
    struct Case {
        const char* what;
        std::string file;
        const char* fontName;  // as read, UTF-8
    } cases[] = {
        {"UTF-16 little-endian",
         Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><P><ReadSet><Speed>3</Speed><Reader>7"
               "</Reader></ReadSet><FrmSet><FontName>Cafe</FontName></FrmSet></P>",
               false),
         "Cafe"},
        {"UTF-16 big-endian",
         Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><P><ReadSet><Speed>3</Speed><Reader>7"
               "</Reader></ReadSet><FrmSet><FontName>Cafe</FontName></FrmSet></P>",
               true),
         "Cafe"},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body, "Caf\xC3\xA9"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body, "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = wxString::FromUTF8(dir.File("Settings.xml"));
        WriteTextFile(dir.File("Settings.xml"), c.file);
        EXPECT_EQ(ReadIniFile(path, "ReadSet", "Reader", "0"), "7");
        ASSERT_TRUE(WriteIniFile(path, "ReadSet", "Speed", "-4"));
        EXPECT_EQ(ReadIniFile(path, "ReadSet", "Speed", "0"), "-4");
        EXPECT_EQ(ReadIniFile(path, "ReadSet", "Reader", "0"), "7");
        EXPECT_EQ(ReadIniFile(path, "FrmSet", "FontName", "").utf8_string(), c.fontName);
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // starts-with test: the old declaration, and any byte-order mark before it, must have been
        // replaced.
        EXPECT_EQ(ReadTextFile(dir.File("Settings.xml")).rfind(kHeader, 0), 0u);
    }
}

TEST(SettingsStore, ACdataValueTakesTextThatWouldEndIt) {
    TempDir dir;
    const wxString path = wxString::FromUTF8(dir.File("Settings.xml"));
    WriteTextFile(dir.File("Settings.xml"),
                  std::string(kHeader) +
                      "<R><FrmSet><FontName><![CDATA[<Sans>]]></FontName><N>1</N></FrmSet></R>");
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "FontName", ""), "<Sans>");
    // Copied as it is into the existing CDATA section, the "]]>" would close the section early and
    // leave "b" outside it.
    ASSERT_TRUE(WriteIniFile(path, "FrmSet", "FontName", "a]]>b"));
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "FontName", ""), "a]]>b");
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "N", ""), "1") << "the rest of the file still reads";
    // Changing another key parses and saves the file once more, so the awkward value has to
    // survive a second round trip and not just its own write.
    ASSERT_TRUE(WriteIniFile(path, "FrmSet", "N", "2"));
    EXPECT_EQ(ReadIniFile(path, "FrmSet", "FontName", ""), "a]]>b");

    // A key whose first child is a comment gets its value in front of it.
    WriteTextFile(dir.File("Settings.xml"),
                  std::string(kHeader) + "<R><G><K><!-- note --></K></G></R>");
    // XML forbids "--" inside a comment, so storing this value in the existing comment node
    // instead of in new text would break the file.
    ASSERT_TRUE(WriteIniFile(path, "G", "K", "x--y"));
    EXPECT_EQ(ReadIniFile(path, "G", "K", ""), "x--y");
}
