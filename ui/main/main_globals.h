#pragma once

#include <wx/string.h>

class frmmain;
class EditorBox;

/// The main window; the MiniBoard, the settings dialog and the batch converter reach it here.
extern frmmain* frm_ptr_frmmain;
/// The main window's editor, published for the other windows.
extern EditorBox* gtxtbox;
/// A find window exists.
extern bool IsFindFormShow;
/// A tag window exists.
extern bool IsAddTagFormShow;
/// Path of the document's file.
extern wxString opentxtfilename;
/// Where the next Find or Replace starts; outlives the find window.
extern int findform;
