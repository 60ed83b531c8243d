/*
 * Loads pictures from g_picPath into bitmap bundles that hold the normal rendering and, where its
 * file can be read, the double-size one. LoadPicture and StretchedPicture both go through
 * ReadImage, which recolours page pictures under a dark theme, so the two renderings are treated
 * alike. An unreadable normal picture ends the load even if the double-size file exists.
 */
#include "ui/common/pictures.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "base/globals.h"
#include "ui/common/dark_page.h"
#include "ui/common/theme_colours.h"

namespace {

wxImage ReadImage(const wxString& name) {
    const wxString path = g_picPath + name;
    if (!wxFileName::FileExists(path)) return wxImage();
    wxLogNull quiet;  // a damaged file shows nothing rather than an error box
    const wxImage image(path, wxBITMAP_TYPE_ANY);
    // The pictures round the editor continue its page, which a dark theme makes dark.
    if (image.IsOk() && IsPagePicture(name) && IsDarkTheme())
        return OnDarkPage(image, CurrentReadingColours().back, HasInkOnPage(name));
    return image;
}

wxString WithSuffix(const wxString& name, const wxString& suffix) {
    const int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND) return name + suffix;
    return name.Left(dot) + suffix + name.Mid(dot);
}

}  // namespace

wxString DoubleSizeName(const wxString& name) {
    return WithSuffix(name, "@2x");
}

wxString ToolbarPictureName(const wxString& name, bool darkTheme) {
    return darkTheme ? WithSuffix(name, "_ondark") : name;
}

wxBitmapBundle LoadPicture(const wxString& name) {
    const wxImage single = ReadImage(name);
    if (!single.IsOk()) return wxBitmapBundle();
    const wxImage twice = ReadImage(DoubleSizeName(name));
    if (!twice.IsOk()) return wxBitmapBundle::FromBitmap(wxBitmap(single));
    return wxBitmapBundle::FromBitmaps(wxBitmap(single), wxBitmap(twice));
}

wxBitmapBundle StretchedPicture(const wxString& name, int width, int height) {
    if (width <= 0 || height <= 0) return wxBitmapBundle();
    const wxImage single = ReadImage(name);
    if (!single.IsOk()) return wxBitmapBundle();
    const wxBitmap one(single.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
    // Scaled from its own file rather than from the bitmap above, which keeps its detail: a 100 x
    // 40 request makes this one 200 x 80.
    const wxImage twice = ReadImage(DoubleSizeName(name));
    if (!twice.IsOk()) return wxBitmapBundle::FromBitmap(one);
    return wxBitmapBundle::FromBitmaps(
        one, wxBitmap(twice.Scale(width * 2, height * 2, wxIMAGE_QUALITY_NORMAL)));
}
