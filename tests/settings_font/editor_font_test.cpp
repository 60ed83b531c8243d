// The editor font: how the five stored keys become g_font, how a chosen font is stored, and
// the one-line description the settings dialog shows.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Gives each test a settings file in a temporary folder of its own. ReadFontStyle and
// StoreEditorFont get no path: they work through the globals g_iniPath and g_font, so a test must
// call one of them before it looks at g_font.
class EditorFont : public ::testing::Test {
  protected:
    // Only the path is set here and no file is written, so a test starts without a settings file
    // until it writes one.
    void SetUp() override { g_iniPath = wxString::FromUTF8(dir.File("Settings.xml")); }
    // Replaces the whole file, so no key of an earlier call remains. The argument goes in as raw
    // XML and must be well formed, with its special characters already escaped.
    void WriteFrmSet(const std::string& frmSet) {
        WriteTextFile(dir.File("Settings.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance><ReadSet/><FrmSet>" +
                          frmSet + "</FrmSet></Parlance>\n");
    }
    TempDir dir;
};

TEST_F(EditorFont, MissingKeysGiveTheDefaultFaceAtThirteenPoints) {
    // The default face depends on the machine, so the toolkit is asked for it instead of naming
    // one here.
    const wxString defaultFace = wxFont(wxFontInfo(13)).GetFaceName();
    // Three ways for the keys to be missing: no file, no FrmSet group, and an empty group. The
    // empty string must come first, because it writes nothing and the file does not exist only
    // until the second pass.
    for (const char* file : {"", "<Parlance/>", "<Parlance><FrmSet/></Parlance>"}) {
        if (*file) WriteTextFile(dir.File("Settings.xml"), file);
        ReadFontStyle();
        // A fatal check, since the getters below need a valid font.
        ASSERT_TRUE(g_font.IsOk()) << file;
        EXPECT_EQ(g_font.GetFaceName(), defaultFace) << file;
        EXPECT_EQ(g_font.GetPointSize(), 13) << file;
        EXPECT_EQ(g_font.GetWeight(), wxFONTWEIGHT_NORMAL) << file;
        EXPECT_EQ(g_font.GetStyle(), wxFONTSTYLE_NORMAL) << file;
        EXPECT_FALSE(g_font.GetUnderlined()) << file;
    }
}

TEST_F(EditorFont, StoredKeysFollowTheReadingRules) {
    // One row: the XML inside FrmSet, which also labels a failure, and the font it must give. Keys
    // a row leaves out must give 13 points, normal weight, normal style and no underline.
    struct Case {
        const char* frmSet;
        int size;
        wxFontWeight weight;
        wxFontStyle style;
        bool underlined;
    };
    // A size counts only if the whole text is a whole number above zero: "+20" gives 20, while
    // "15pt" and "15.5" give 13 and not 15. For weight and style, a missing key and an unknown
    // word differ: without FontWeight the font is normal, but "Heavy" or even "normal" gives bold,
    // and likewise an unknown style gives italic. Underlining needs exactly "true", so "True" and
    // "1" leave it off.
    const Case cases[] = {
        {"<FontSize>15</FontSize>", 15, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize>abc</FontSize>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize></FontSize>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize>15.5</FontSize>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize>15pt</FontSize>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize>+20</FontSize>", 20, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        // Sizes the toolkit cannot draw fall back like any other unusable text.
        {"<FontSize>0</FontSize>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize>-4</FontSize>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontWeight>Light</FontWeight>", 13, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL, false},
        {"<FontWeight>Bold</FontWeight>", 13, wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false},
        {"<FontWeight>bold</FontWeight>", 13, wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false},
        {"<FontWeight>normal</FontWeight>", 13, wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false},
        {"<FontWeight>Heavy</FontWeight>", 13, wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false},
        {"<FontStyle>Slant</FontStyle>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_SLANT, false},
        {"<FontStyle>Italic</FontStyle>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false},
        {"<FontStyle>normal</FontStyle>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false},
        {"<FontStyle>Oblique</FontStyle>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false},
        {"<FontUnderlined>true</FontUnderlined>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL,
         true},
        {"<FontUnderlined>True</FontUnderlined>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL,
         false},
        {"<FontUnderlined>1</FontUnderlined>", 13, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false},
        {"<FontSize>9</FontSize><FontWeight>Bold</FontWeight><FontStyle>Italic</FontStyle>"
         "<FontUnderlined>true</FontUnderlined>",
         9, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, true},
    };
    for (const Case& c : cases) {
        // The file must be written before ReadFontStyle runs, as g_font still holds the font of
        // the row before.
        WriteFrmSet(c.frmSet);
        ReadFontStyle();
        ASSERT_TRUE(g_font.IsOk()) << c.frmSet;
        EXPECT_EQ(g_font.GetPointSize(), c.size) << c.frmSet;
        EXPECT_EQ(g_font.GetWeight(), c.weight) << c.frmSet;
        EXPECT_EQ(g_font.GetStyle(), c.style) << c.frmSet;
        EXPECT_EQ(g_font.GetUnderlined(), c.underlined) << c.frmSet;
    }
}

TEST_F(EditorFont, FaceNameIsTakenAndAnUnknownOneStillGivesAFont) {
    // Size 11 is not the default 13, so the check below proves that the key was read.
    WriteFrmSet("<FontName>Monospace</FontName><FontSize>11</FontSize>");
    ReadFontStyle();
    EXPECT_EQ(g_font.GetFaceName(), "Monospace");
    EXPECT_EQ(g_font.GetPointSize(), 11);

    // The face that replaces the unknown one depends on the system and is not compared. Size and
    // weight must still come from their keys.
    WriteFrmSet(
        "<FontName>No Such Face 4711</FontName><FontSize>11</FontSize>"
        "<FontWeight>Bold</FontWeight>");
    ReadFontStyle();
    ASSERT_TRUE(g_font.IsOk()) << "an unknown face must not leave the editor without a font";
    EXPECT_EQ(g_font.GetPointSize(), 11);
    EXPECT_EQ(g_font.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(EditorFont, DescriptionNamesWeightStyleAndUnderline) {
    struct Case {
        wxFontWeight weight;
        wxFontStyle style;
        bool underlined;
        const char* text;
    };
    // Weight comes first, then style, then "Underlined" if set. Normal weight with normal style
    // gives a single "Normal", while bold with normal style keeps both words. For the nearest
    // word, semibold is 600, closer to bold at 700 than to normal at 400, and medium at 500 goes
    // to normal.
    const Case cases[] = {
        {wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false, "Normal"},
        {wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, true, "Normal Underlined"},
        {wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false, "Normal Italic"},
        {wxFONTWEIGHT_NORMAL, wxFONTSTYLE_SLANT, true, "Normal Slant Underlined"},
        {wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, true, "Bold Italic Underlined"},
        {wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false, "Bold Normal"},
        {wxFONTWEIGHT_BOLD, wxFONTSTYLE_SLANT, false, "Bold Slant"},
        {wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL, false, "Light Normal"},
        {wxFONTWEIGHT_LIGHT, wxFONTSTYLE_ITALIC, true, "Light Italic Underlined"},
        // Weights between the three words go to the nearest of them.
        {wxFONTWEIGHT_THIN, wxFONTSTYLE_NORMAL, false, "Light Normal"},
        {wxFONTWEIGHT_MEDIUM, wxFONTSTYLE_NORMAL, false, "Normal"},
        {wxFONTWEIGHT_SEMIBOLD, wxFONTSTYLE_NORMAL, false, "Bold Normal"},
        {wxFONTWEIGHT_HEAVY, wxFONTSTYLE_ITALIC, false, "Bold Italic"},
    };
    for (const Case& c : cases) {
        // Both forms of FontDescription, from separate values and from a font, must give the same
        // text.
        EXPECT_EQ(FontDescription(c.weight, c.style, c.underlined), c.text) << c.text;
        wxFont font(wxFontInfo(12));
        // The numeric setter also takes the weights between the named three, such as 500 for
        // medium.
        font.SetNumericWeight(c.weight);
        font.SetStyle(c.style);
        font.SetUnderlined(c.underlined);
        EXPECT_EQ(FontDescription(font), c.text) << "from a font: " << c.text;
    }
}

TEST_F(EditorFont, ChosenFontIsStoredInFiveKeysAndReadBackAfterARestart) {
    // An empty group, so that StoreEditorFont has to create all five keys.
    WriteFrmSet("");
    // Size, weight, style and underline all differ from the defaults, so reading them back cannot
    // succeed by falling back.
    const wxFont chosen(wxFontInfo(19).FaceName("Serif").Bold().Slant().Underlined());
    StoreEditorFont(chosen);
    // Storing also puts the font in force at once, with no ReadFontStyle between.
    EXPECT_EQ(g_font, chosen);
    // The "-" is what a missing key would return, so it cannot pass for a stored value.
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontName", "-"), chosen.GetFaceName());
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontSize", "-"), "19");
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontWeight", "-"), "Bold");
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontStyle", "-"), "Slant");
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontUnderlined", "-"), "true");
    // Written one after another: each missing key is added at the end of the group.
    const std::string file = ReadTextFile(dir.File("Settings.xml"));
    size_t at = 0;
    for (const char* key :
         {"<FontName>", "<FontSize>", "<FontWeight>", "<FontStyle>", "<FontUnderlined>"}) {
        // Each search starts where the last key was found, so a key written before its predecessor
        // is not found and the test fails.
        const size_t found = file.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " out of order in\n" << file;
        at = found;
    }

    // Zooming changes the size in memory only: the next start reads the chosen size.
    g_font.SetPointSize(30);
    // Acts as the restart: the font is built again from the file, which replaces the 30 points
    // with the stored 19.
    ReadFontStyle();
    EXPECT_EQ(g_font.GetPointSize(), 19);
    EXPECT_EQ(g_font.GetFaceName(), chosen.GetFaceName());
    EXPECT_EQ(g_font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(g_font.GetStyle(), wxFONTSTYLE_SLANT);
    EXPECT_TRUE(g_font.GetUnderlined());

    const wxFont plain(wxFontInfo(10).FaceName("Monospace").Light());
    // The keys exist now, so their values must be replaced. Plain settings are written out as
    // "Normal" and "false".
    StoreEditorFont(plain);
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontWeight", "-"), "Light");
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontStyle", "-"), "Normal");
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "FontUnderlined", "-"), "false");
}

}  // namespace
