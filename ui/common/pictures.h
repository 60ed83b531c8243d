#pragma once

#include <wx/bmpbndl.h>
#include <wx/string.h>

/// The picture file `name` (mainplay_normal.png) from the picture folder, together with its
/// double-size rendering (mainplay_normal@2x.png) for screens scaled by two. A missing or
/// damaged file gives an empty bundle, without a message: the window shows no picture there.
wxBitmapBundle LoadPicture(const wxString& name);

/// The picture `name` stretched to width x height (in window units), each rendering to its own
/// scale; an empty bundle when the file cannot be read or the size is empty.
wxBitmapBundle StretchedPicture(const wxString& name, int width, int height);

/// The double-size file name of a picture: a.png gives a@2x.png.
wxString DoubleSizeName(const wxString& name);

/// The toolbar picture for the theme: its light-lined variant (name_ondark.png) on a dark
/// toolbar, the picture itself on a light one.
wxString ToolbarPictureName(const wxString& name, bool darkTheme);
