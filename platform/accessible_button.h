#pragma once

#include <functional>
#include <string>

/// Shows a toolkit window to screen readers (AT-SPI) as a push button called `name`, with one
/// action, "click", that runs `press` from the event loop. `widget` is the window's native
/// handle (wxWindow::GetHandle()). Without an accessibility service this costs nothing.
void ExposeAsButton(void* widget, const std::string& name, std::function<void()> press);

/// Shows a window that draws a list box of its own to screen readers as a combo box called
/// `chosen` (the item shown), described as `label`.
void ExposeAsComboBox(void* widget, const std::string& label, const std::string& chosen);
