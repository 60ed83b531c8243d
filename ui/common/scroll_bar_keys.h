#pragma once

class wxScrollBar;

/// Gives a speed bar (a GTK scroll bar, which takes the focus but neither shows it nor answers
/// keys) what a slider has: Left/Down and Right/Up move one step, Page Down/Page Up five,
/// Home and End to the ends, each reported as the scroll event the mouse would send; and a
/// frame round it while it has the focus.
void GiveScrollBarKeys(wxScrollBar* bar);

/// Whether the bar's focus frame is shown.
bool ScrollBarShowsFocus(const wxScrollBar* bar);
