// Every help and voice command leads to its own page, and every page ships with the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>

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

// Frames of a GIF, walked block by block; -1 for anything that is not a whole GIF.
int GifFrames(const std::string& gif) {
    if (gif.size() < 13 || (gif.compare(0, 6, "GIF89a") != 0 && gif.compare(0, 6, "GIF87a") != 0))
        return -1;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(gif[i]); };
    size_t at = 13;
    if (byte(10) & 0x80) at += 3u << ((byte(10) & 7) + 1);
    auto skipSubBlocks = [&]() {
        while (at < gif.size() && byte(at) != 0) at += byte(at) + 1u;
        ++at;
    };
    int frames = 0;
    while (at < gif.size()) {
        const uint8_t kind = byte(at);
        if (kind == 0x3B) return frames;
        if (kind == 0x21) {
            at += 2;
            skipSubBlocks();
        } else if (kind == 0x2C) {
            if (at + 10 > gif.size()) return -1;
            const uint8_t packed = byte(at + 9);
            at += 10;
            if (packed & 0x80) at += 3u << ((packed & 7) + 1);
            ++at;  // LZW minimum code size
            skipSubBlocks();
            ++frames;
        } else {
            return -1;
        }
    }
    return -1;  // no trailer: cut short
}

// The Video Help commands: each page, as installed, plays a recording of the program.
TEST(WebPages, VideoHelpPagesEmbedAnAnimatedRecording) {
    const std::string help = PARLANCE_BIN_DIR "/help/";
    const std::regex picture("<img src=\"([^\"]+\\.gif)\"");
    std::set<std::string> pictures;
    for (WebPage page :
         {WebPage::Listen, WebPage::MiniBoard, WebPage::SaveAudio, WebPage::HotKey}) {
        const std::string file = WebPageFile(page).ToStdString();
        SCOPED_TRACE(file);
        const std::string html = ReadTextFile(help + file);
        ASSERT_FALSE(html.empty()) << "the page is not installed beside the program";
        std::smatch found;
        ASSERT_TRUE(std::regex_search(html, found, picture)) << "the page shows no recording";
        const std::string gif = ReadTextFile(help + found[1].str());
        EXPECT_GT(GifFrames(gif), 1) << found[1] << " is missing or not animated";
        EXPECT_LT(gif.size(), 1600u * 1024u) << found[1] << " is too big for a help page";
        pictures.insert(found[1].str());
    }
    EXPECT_EQ(pictures.size(), 4u) << "two commands show the same recording";
}

TEST(WebPages, GifFramesAreCountedAndBrokenFilesRefused) {
    // A 1x1 GIF with no colour table, one frame; the same with two; cut short; not a GIF.
    const std::string head("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    const std::string frame("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    const std::string control("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    EXPECT_EQ(GifFrames(head + frame + ";"), 1);
    EXPECT_EQ(GifFrames(head + control + frame + control + frame + ";"), 2);
    EXPECT_EQ(GifFrames(head + frame), -1);
    EXPECT_EQ(GifFrames("\x89PNG\r\n\x1a\n0000000"), -1);
}

TEST(WebPages, AddressIsAFileUrlThatSurvivesSpacesAndAccents) {
    const wxString folder = wxString::FromUTF8("/opt/My Programs/Parlancé/help");
    const wxString url = WebPageUrl(WebPage::MoreVoices, folder);
    EXPECT_TRUE(url.StartsWith("file:///opt/My%20Programs/")) << url;
    EXPECT_TRUE(url.EndsWith("/help/more-voices.html")) << url;
    EXPECT_EQ(wxFileName::URLToFileName(url).GetFullPath(), folder + "/more-voices.html");
}

}  // namespace
