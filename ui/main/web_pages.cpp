#include "ui/main/web_pages.h"

#include <iterator>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "base/globals.h"

namespace {

struct PageAddress {
    WebPage page;
    const char* file;
};

// The one place that says where each command leads. No fragments: the toolkit hands a file
// address to the desktop as a plain path, where "#section" would name a missing file.
const PageAddress kPages[] = {
    {WebPage::HelpFile, "introduction.html"},
    {WebPage::Website, "index.html"},
    {WebPage::MoreVoices, "more-voices.html"},
    // Video Help: each page plays a recording of the real program (tools/record-video-help).
    {WebPage::Listen, "video-listening.html"},
    {WebPage::MiniBoard, "video-miniboard.html"},
    {WebPage::SaveAudio, "video-saving-audio.html"},
    {WebPage::HotKey, "video-hotkeys.html"},
    {WebPage::FirstVoice, "voice-us-english.html"},
    {WebPage::SecondVoice, "voice-uk-english.html"},
};

}  // namespace

wxString WebPageFile(WebPage page) {
    for (const auto& p : kPages)
        if (p.page == page) return p.file;
    return wxString();
}

wxString WebPageUrl(WebPage page, const wxString& helpFolder) {
    return wxFileName::FileNameToURL(wxFileName(helpFolder, WebPageFile(page)));
}

void OpenWebPage(WebPage page) {
    wxLogNull quiet;  // a missing browser is not reported
    wxLaunchDefaultBrowser(WebPageUrl(page, g_AppPath + "/help"));
}
