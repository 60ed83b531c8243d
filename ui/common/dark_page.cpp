#include "ui/common/dark_page.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kPagePictures[] = {"r_top1", "r_top2", "r_top3",      "r_mid1",
                                     "r_mid2", "r_bot0", "r_bot1",      "r_bot2",
                                     "paul_",  "kate_",  "morevoices_", "miniboard_"};
const char* const kInkOnPage[] = {"r_top1", "paul_", "kate_", "morevoices_"};

// Pixels this light count as the page and its shades; darker ones are ink. Between the two the
// change fades in, so anti-aliased edges keep their shape.
constexpr double kInkBelow = 0.55;
constexpr double kPageAbove = 0.80;

double Lightness(const unsigned char* p) {
    return (std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 510.0;
}

unsigned char Clamp(double v) {
    return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0) + 0.5);
}

// The light pixels joined to the picture's edge through light pixels.
std::vector<bool> PageArea(const wxImage& image) {
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char* data = image.GetData();
    std::vector<bool> page(static_cast<size_t>(w) * h, false);
    std::vector<int> todo;
    auto visit = [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (page[i] || Lightness(data + i * 3) < kInkBelow) return;
        page[i] = true;
        todo.push_back(static_cast<int>(i));
    };
    for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
    for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % w, y = i / w;
        if (x > 0) visit(x - 1, y);
        if (x + 1 < w) visit(x + 1, y);
        if (y > 0) visit(x, y - 1);
        if (y + 1 < h) visit(x, y + 1);
    }
    return page;
}

// Mirrors a colour's lightness (HSL), keeping its hue and saturation.
void MirrorLightness(unsigned char* p) {
    const double hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    const double shift = 255.0 - hi - lo;  // L' = 1 - L moves every channel by the same amount
    for (int c = 0; c < 3; ++c) p[c] = Clamp(p[c] + shift);
}

}  // namespace

bool IsPagePicture(const wxString& name) {
    for (const char* prefix : kPagePictures)
        if (name.StartsWith(prefix)) return true;
    return false;
}

bool HasInkOnPage(const wxString& name) {
    for (const char* prefix : kInkOnPage)
        if (name.StartsWith(prefix)) return true;
    return false;
}

wxImage OnDarkPage(const wxImage& picture, const wxColour& page, bool lightInk) {
    if (!picture.IsOk()) return picture;
    wxImage out = picture.Copy();
    const std::vector<bool> area = PageArea(out);
    unsigned char* p = out.GetData();
    for (size_t i = 0; i < area.size(); ++i, p += 3) {
        const double lightness = Lightness(p);
        if (!area[i]) {
            if (lightInk && lightness < kInkBelow) MirrorLightness(p);
            continue;
        }
        const double weight =
            std::clamp((lightness - kInkBelow) / (kPageAbove - kInkBelow), 0.0, 1.0);
        // How far below white each channel is, added above the dark page instead.
        const double r = page.Red() + (255 - p[0]) * 0.6;
        const double g = page.Green() + (255 - p[1]) * 0.6;
        const double b = page.Blue() + (255 - p[2]) * 0.6;
        p[0] = Clamp(p[0] + (r - p[0]) * weight);
        p[1] = Clamp(p[1] + (g - p[1]) * weight);
        p[2] = Clamp(p[2] + (b - p[2]) * weight);
    }
    return out;
}
