// wxWidgets 3.2 on GTK 3 measures text for its drawing contexts (every window and memory DC is a
// wxGCDC there) as one width per Pango cluster, handed out as if each were one character: after
// "fi" drawn as a ligature, a letter with a combining mark, an emoji sequence or a flag, every
// later character is measured one cluster too far, and in right-to-left text the clusters come
// in visual order. Scintilla places its markers and its coloured runs with these widths while
// Pango draws the text where it belongs, so the two drift apart word by word.
//
// The definition below takes the toolkit's place: the library's tables name this function by
// its symbol, and the executable exports its own definition (see platform/CMakeLists.txt), which
// the dynamic linker binds first. Whether it did is checked at start-up, and the definition
// only reads the toolkit's members in the toolkit series it was written for. It lays the text out
// the way the toolkit draws it and spreads each cluster's width over the characters it holds, in
// logical order.
#include "platform/text_extents.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>
#include <wx/defs.h>
#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/utils.h>
#include <wx/version.h>
#include <wx/versioninfo.h>

namespace {

using ToolkitMeasure = bool (*)(const wxGCDCImpl*, const wxString&, wxArrayInt&);

// The toolkit's mangled name of the function replaced below (platform/CMakeLists.txt).
constexpr const char* kMeasureSymbol = PARLANCE_MEASURE_SYMBOL;

// Whether the toolkit calls the definition in this file: the first definition of the symbol
// the dynamic linker finds is the one in the same object as this function.
bool MeasureBoundHere() {
    void* bound = dlsym(RTLD_DEFAULT, kMeasureSymbol);
    Dl_info boundIn;
    Dl_info here;
    return bound && dladdr(bound, &boundIn) &&
           dladdr(reinterpret_cast<void*>(&MeasureBoundHere), &here) &&
           boundIn.dli_fbase == here.dli_fbase;
}

bool ReplacementInEffect() {
    static const bool inEffect = [] {
        const wxVersionInfo toolkit = wxGetLibraryVersionInfo();
        const std::string why =
            MeasureReplacementRefusal(toolkit.GetMajor(), toolkit.GetMinor(), MeasureBoundHere());
        if (!why.empty())
            std::fprintf(stderr,
                         "parlance: %s: the toolkit's own text measure is used, and word marks "
                         "may stand beside their words after ligatures or combining marks\n",
                         why.c_str());
        return why.empty();
    }();
    return inEffect;
}

// The toolkit's own measure, for contexts without Cairo (none on GTK 3, but never guess).
ToolkitMeasure ToolkitOwnMeasure() {
    static const auto measure = reinterpret_cast<ToolkitMeasure>(dlsym(RTLD_NEXT, kMeasureSymbol));
    return measure;
}

// The toolkit scales the font of its Cairo contexts by the screen's font resolution.
wxFont AsDrawn(const wxFont& font) {
    GdkScreen* screen = gdk_screen_get_default();
    const float factor = screen ? float(gdk_screen_get_resolution(screen) / 96.0) : 1.0f;
    return factor == 1.0f || factor <= 0.0f ? font : font.Scaled(factor);
}

size_t Utf8Length(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

struct Cluster {
    int start;  // byte offset in the UTF-8 text
    int width;  // Pango units
};

}  // namespace

std::string MeasureReplacementRefusal(int toolkitMajor, int toolkitMinor, bool bound) {
    // The members read below are laid out as in the series the program was compiled against.
    if (toolkitMajor != wxMAJOR_VERSION || toolkitMinor != wxMINOR_VERSION)
        return "the toolkit is wxWidgets " + std::to_string(toolkitMajor) + "." +
               std::to_string(toolkitMinor) + ", the program was built for " +
               std::to_string(wxMAJOR_VERSION) + "." + std::to_string(wxMINOR_VERSION);
    if (!bound) return "the toolkit does not call the program's text measure";
    return std::string();
}

bool CharacterExtentsReplaced() {
    return ReplacementInEffect();
}

// Written for the 3.2 series, whose measure gives one width per cluster.
#if wxCHECK_VERSION(3, 2, 0) && !wxCHECK_VERSION(3, 3, 0)
bool wxGCDCImpl::DoGetPartialTextExtents(const wxString& text, wxArrayInt& widths) const {
    if (!ReplacementInEffect()) {
        ToolkitMeasure own = ToolkitOwnMeasure();
        return own ? own(this, text, widths) : false;
    }
    cairo_t* cr =
        m_graphicContext ? static_cast<cairo_t*>(m_graphicContext->GetNativeContext()) : nullptr;
    if (!cr || !m_font.IsOk() || !m_font.GetNativeFontInfo()) {
        ToolkitMeasure own = ToolkitOwnMeasure();
        return own ? own(this, text, widths) : false;
    }
    widths.clear();
    if (text.empty()) return true;

    const wxScopedCharBuffer utf8 = text.utf8_str();
    const int bytes = static_cast<int>(utf8.length());
    PangoLayout* layout = pango_cairo_create_layout(cr);
    const wxFont font = AsDrawn(m_font);
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    pango_layout_set_text(layout, utf8.data(), bytes);

    std::vector<Cluster> clusters;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
        const int start = pango_layout_iter_get_index(iter);
        if (start < bytes) clusters.push_back({start, logical.width});
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    // Visual order to logical order: each cluster runs to the start of the next one.
    std::sort(clusters.begin(), clusters.end(),
              [](const Cluster& a, const Cluster& b) { return a.start < b.start; });

    // Byte offset where each character starts.
    std::vector<int> charStart;
    charStart.reserve(text.length() + 1);
    int offset = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        charStart.push_back(offset);
        offset += static_cast<int>(Utf8Length(*it));
    }
    charStart.push_back(offset);

    widths.reserve(text.length());
    int before = 0;  // Pango units up to the current cluster
    size_t ch = 0;
    for (size_t k = 0; k < clusters.size(); ++k) {
        const int end = k + 1 < clusters.size() ? clusters[k + 1].start : bytes;
        size_t first = ch;
        while (ch < text.length() && charStart[ch] < end) ++ch;
        const size_t count = ch - first;
        for (size_t j = 0; j < count; ++j) {
            const long long share = static_cast<long long>(clusters[k].width) *
                                    static_cast<long long>(j + 1) / static_cast<long long>(count);
            widths.push_back(PANGO_PIXELS(before + static_cast<int>(share)));
        }
        before += clusters[k].width;
    }
    while (widths.size() < text.length()) widths.push_back(PANGO_PIXELS(before));
    return true;
}
#endif

bool TextExtentsPerCharacter() {
    // "e" with a combining acute accent is one cluster: measured per character, the accent ends
    // where the cluster ends and the letter before it.
    wxBitmap bitmap(8, 8);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS));
    wxArrayInt widths;
    const wxString text = wxString::FromUTF8("e\xCC\x81x");
    if (!dc.GetPartialTextExtents(text, widths) || widths.size() != 3) return false;
    return widths[0] < widths[1] && widths[1] < widths[2];
}
