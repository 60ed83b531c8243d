/*
 * Turns the font settings kept as text under "FrmSet" into a wxFont and back. ReadFontStyle passes
 * each stored text through its parser and leaves the finished font in g_font; StoreEditorFont sets
 * g_font and writes the words that FontWeightWord and FontStyleWord give. The parsers accept any
 * text, so an odd settings file still yields a font. Each word written must be one its parser maps
 * back, so both directions change together.
 */
#include "ui/common/editor_font.h"

#include "base/globals.h"
#include "settings/number_text.h"
#include "settings/settings_store.h"

wxFont g_font;

namespace {

constexpr int kDefaultFontSize = 13;
// Beyond this the toolkit draws nothing useful, and zero or less is refused by it.
constexpr long kLargestFontSize = 1000;

}  // namespace

int FontSizeFromText(const wxString& text) {
    long size = 0;
    // The bounds are tested while the value is still a long, so the cast below cannot turn a huge
    // number into one that looks valid.
    if (!ParseWholeInt(text, size) || size < 1 || size > kLargestFontSize) return kDefaultFontSize;
    return static_cast<int>(size);
}

wxFontWeight FontWeightFromText(const wxString& text) {
    if (text == "Normal") return wxFONTWEIGHT_NORMAL;
    if (text == "Light") return wxFONTWEIGHT_LIGHT;
    return wxFONTWEIGHT_BOLD;
}

wxFontStyle FontStyleFromText(const wxString& text) {
    if (text == "Normal") return wxFONTSTYLE_NORMAL;
    if (text == "Slant") return wxFONTSTYLE_SLANT;
    return wxFONTSTYLE_ITALIC;
}

bool FontUnderlinedFromText(const wxString& text) {
    return text == "true";
}

wxString FontWeightWord(int numericWeight) {
    // Three words stand for the whole numeric scale: 300 gives "Light", 500 gives "Normal" and 600
    // gives "Bold", which is read back as 700.
    if (numericWeight < wxFONTWEIGHT_NORMAL) return "Light";
    if (numericWeight >= wxFONTWEIGHT_SEMIBOLD) return "Bold";
    return "Normal";
}

wxString FontStyleWord(wxFontStyle style) {
    if (style == wxFONTSTYLE_SLANT) return "Slant";
    if (style == wxFONTSTYLE_ITALIC) return "Italic";
    return "Normal";
}

wxString FontDescription(wxFontWeight weight, wxFontStyle style, bool underlined) {
    const wxString weightWord = FontWeightWord(weight);
    const wxString styleWord = FontStyleWord(style);
    wxString text = weightWord;
    // The style word is dropped only when both words are "Normal"; a bold upright font reads "Bold
    // Normal".
    if (!(weightWord == "Normal" && styleWord == "Normal")) text += " " + styleWord;
    if (underlined) text += " Underlined";
    return text;
}

wxString FontDescription(const wxFont& font) {
    if (!font.IsOk()) return FontDescription(wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, false);
    // The numeric weight may lie between the named ones; the cast merely carries it to
    // FontWeightWord, which compares it as a number.
    return FontDescription(static_cast<wxFontWeight>(font.GetNumericWeight()), font.GetStyle(),
                           font.GetUnderlined());
}

void ReadFontStyle() {
    wxFont font{wxFontInfo(kDefaultFontSize)};
    const wxString face = ReadIniFile(g_iniPath, "FrmSet", "FontName", "");
    if (!face.empty()) {
        // Where the toolkit refuses a face it does not know it drops the whole font: keep the
        // default face then.
        wxFont named = font;
        if (named.SetFaceName(face) && named.IsOk()) font = named;
    }
    font.SetPointSize(FontSizeFromText(ReadIniFile(g_iniPath, "FrmSet", "FontSize", "")));
    // The "Normal" defaults matter: the weight and style parsers turn a word they don't know into
    // bold and italic.
    font.SetWeight(FontWeightFromText(ReadIniFile(g_iniPath, "FrmSet", "FontWeight", "Normal")));
    font.SetStyle(FontStyleFromText(ReadIniFile(g_iniPath, "FrmSet", "FontStyle", "Normal")));
    font.SetUnderlined(
        FontUnderlinedFromText(ReadIniFile(g_iniPath, "FrmSet", "FontUnderlined", "false")));
    g_font = font;
}

void StoreEditorFont(const wxFont& font) {
    g_font = font;
    WriteIniFile(g_iniPath, "FrmSet", "FontName", font.GetFaceName());
    WriteIniFile(g_iniPath, "FrmSet", "FontSize", wxString::Format("%d", font.GetPointSize()));
    WriteIniFile(g_iniPath, "FrmSet", "FontWeight", FontWeightWord(font.GetNumericWeight()));
    WriteIniFile(g_iniPath, "FrmSet", "FontStyle", FontStyleWord(font.GetStyle()));
    WriteIniFile(g_iniPath, "FrmSet", "FontUnderlined", font.GetUnderlined() ? "true" : "false");
}
