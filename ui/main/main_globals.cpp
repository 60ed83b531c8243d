/*
 * Defines the state the windows share; both pointers start null.
 */
#include "ui/main/main_globals.h"

frmmain* frm_ptr_frmmain = nullptr;
EditorBox* gtxtbox = nullptr;
bool IsFindFormShow = false;
bool IsAddTagFormShow = false;
wxString opentxtfilename;
int findform = 0;
