/*
 * Finds pictures in screenshots by brute force and builds the waits on top of that search. A
 * screenshot goes from ImageMagick through a PNG file into a wxImage, and an image that did not
 * load counts as "not there yet", so the waits try again until their deadline.
 */
#include "tests/support/screen.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/e2e.h"

wxPoint FindPicture(const wxImage& shot, const wxImage& picture) {
    const int w = picture.GetWidth(), h = picture.GetHeight();
    auto opaque = [&](int x, int y) {
        return !picture.HasAlpha() || picture.GetAlpha(x, y) == 255;
    };
    auto same = [&](int sx, int sy, int x, int y) {
        return std::abs(shot.GetRed(sx, sy) - picture.GetRed(x, y)) <= 8 &&
               std::abs(shot.GetGreen(sx, sy) - picture.GetGreen(x, y)) <= 8 &&
               std::abs(shot.GetBlue(sx, sy) - picture.GetBlue(x, y)) <= 8;
    };
    // The `<=` admits a picture flush with the right or bottom edge. A picture larger than the
    // shot gives no round at all and so (-1, -1). Offsets advance by one pixel; only the pixels
    // compared within the picture are thinned out to every third.
    for (int oy = 0; oy + h <= shot.GetHeight(); ++oy)
        for (int ox = 0; ox + w <= shot.GetWidth(); ++ox) {
            bool match = true;
            for (int y = 0; y < h && match; y += 3)
                for (int x = 0; x < w && match; x += 3)
                    if (opaque(x, y) && !same(ox + x, oy + y, x, y)) match = false;
            if (match) return wxPoint(ox, oy);
        }
    return wxPoint(-1, -1);
}

wxImage Screenshot(unsigned long window, const std::string& file) {
    RunCommand("import -window " + std::to_string(window) + " png:" + file + " 2>/dev/null");
    wxImage shot;
    shot.LoadFile(file, wxBITMAP_TYPE_PNG);
    return shot;
}

bool WaitForPicture(unsigned long window, const std::string& file, const wxImage& picture,
                    wxPoint where, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        wxImage shot = Screenshot(window, file);
        // GetSubImage needs a rectangle that lies inside the image, and the window may still be
        // smaller than expected.
        if (shot.IsOk() && where.x + picture.GetWidth() <= shot.GetWidth() &&
            where.y + picture.GetHeight() <= shot.GetHeight()) {
            wxImage part = shot.GetSubImage(wxRect(where, picture.GetSize()));
            // The part is as large as the picture, so (0, 0) is the only offset tried.
            if (FindPicture(part, picture) == wxPoint(0, 0)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

wxPoint WaitForPictureAnywhere(unsigned long window, const std::string& file,
                               const wxImage& picture, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxImage shot = Screenshot(window, file);
        if (shot.IsOk()) {
            const wxPoint at = FindPicture(shot, picture);
            if (at.x >= 0) return at;
        }
        // Checked after the search, so even a timeout of 0 looks once.
        if (std::chrono::steady_clock::now() >= end) return wxPoint(-1, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
