#pragma once

#include <wx/string.h>

/// The pages the Help, Video Help and voice commands open. The product has no web site: every
/// page is a help page installed beside the program.
enum class WebPage {
    HelpFile,
    Website,
    MoreVoices,
    Listen,
    MiniBoard,
    SaveAudio,
    HotKey,
    FirstVoice,
    SecondVoice,
};

/// The page's file name in the help folder.
wxString WebPageFile(WebPage page);

/// file:// address of a page in `helpFolder` (the program's "help" folder).
wxString WebPageUrl(WebPage page, const wxString& helpFolder);

/// Opens a page of the program's help folder in the default browser; failures are not reported.
void OpenWebPage(WebPage page);
