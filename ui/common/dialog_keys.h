#pragma once

class wxDialog;

/// Makes Escape close a dialog that has no Cancel button for the toolkit to map it to, the
/// way its close box does.
void CloseOnEscape(wxDialog* dialog);
