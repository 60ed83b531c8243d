// Every help and voice command leads to its own page, and every page ships with the program.
#include <gtest/gtest.h>

#include <set>

#include <wx/filename.h>

#include "tests/support/temp_dir.h"
#include "ui/main/web_pages.h"

namespace {

const WebPage kAll[] = {WebPage::HelpFile, WebPage::Website,    WebPage::MoreVoices,
                        WebPage::Listen,   WebPage::MiniBoard,  WebPage::SaveAudio,
                        WebPage::HotKey,   WebPage::FirstVoice, WebPage::SecondVoice};

TEST(WebPages, EachCommandHasItsOwnShippedPage) {
    std::set<wxString> files;
    for (WebPage page : kAll) {
        wxString file = WebPageFile(page);
        ASSERT_FALSE(file.empty());
        files.insert(file);
        const wxString onDisk = file.BeforeFirst('#');
        EXPECT_TRUE(FileExists(std::string(PARLANCE_BIN_DIR "/help/") + onDisk.ToStdString()))
            << onDisk << " is not installed beside the program";
        const std::string source =
            ReadTextFile(std::string(PARLANCE_BIN_DIR "/help/") + onDisk.ToStdString());
        if (file.Contains("#")) {
            EXPECT_NE(source.find("id=\"" + file.AfterFirst('#').ToStdString() + "\""),
                      std::string::npos)
                << file << ": the page has no such section";
        }
    }
    EXPECT_EQ(files.size(), std::size(kAll));
}

TEST(WebPages, AddressIsAFileUrlThatSurvivesSpacesAndAccents) {
    const wxString folder = wxString::FromUTF8("/opt/My Programs/Parlancé/help");
    const wxString url = WebPageUrl(WebPage::MoreVoices, folder);
    EXPECT_TRUE(url.StartsWith("file:///opt/My%20Programs/")) << url;
    EXPECT_TRUE(url.EndsWith("/help/more-voices.html")) << url;
    EXPECT_EQ(wxFileName::URLToFileName(url).GetFullPath(), folder + "/more-voices.html");
}

}  // namespace
