#pragma once

/// Makes a shown top-level window take every click and key of the program's windows, without
/// disabling them (disabling restyles every control of a large window, which holds the event
/// loop for hundreds of milliseconds), and keeps it above `owner`, centred on it. Both are
/// native handles (wxWindow::GetHandle()). `modal` false gives the input back.
void HoldProgramInput(void* window, void* owner, bool modal);
