/*
 * Gives the shared window pointers, flags and positions their empty starting values.
 */
#include "ui/main/main_globals.h"

frmmain* frm_ptr_frmmain = nullptr;
EditorBox* gtxtbox = nullptr;
bool IsFindFormShow = false;
bool IsAddTagFormShow = false;
int g_wordhl_pos = 0;
int g_wordhl_len = 0;
wxString opentxtfilename;
int findform = 0;
