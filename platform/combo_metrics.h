#pragma once

/// How far GTK's own combo box sets its text in from its left edge, in pixels, under the
/// current theme (its button's frame and padding and the cell's own margin); 0 when GTK cannot
/// say. Asked once, on the GUI thread.
int ComboTextIndent();
