// The help pages: every link between them leads to a page (or picture) that exists, and the page on
// tags and the pronunciation list names the controls exactly as the program shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Built from a compile-time macro, so the tests read the pages in the source tree rather than an
// installed copy.
const fs::path kHelp = fs::path(PARLANCE_SOURCE_DIR) / "resources" / "help";

// A file that cannot be opened gives an empty string, not an error. A search for words that must
// be there then fails, while a search for words that must be absent passes.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(HelpPages, EveryLocalLinkLeadsToAPage) {
    // The class shuts out # and :, and the closing quote must follow it, so web addresses, mailto
    // links and names with an anchor do not match. From href="index.html" group 1 takes
    // index.html.
    const std::regex link("(?:href|src)=\"([^\"#:]+)\"");
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(kHelp)) {
        if (entry.path().extension() != ".html") continue;
        ++pages;
        const std::string html = Read(entry.path());
        // The iterators point into html and link, so both must outlive the loop. The
        // default-constructed end marks the end of the matches.
        for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
            EXPECT_TRUE(fs::exists(kHelp / (*it)[1].str()))
                << entry.path().filename() << " links to " << (*it)[1];
    }
    // With no pages found the loop would check nothing and pass, so at least six are required.
    EXPECT_GT(pages, 5);
}

TEST(HelpPages, TagsAndPronunciationAreDescribedAndLinked) {
    EXPECT_NE(Read(kHelp / "index.html").find("href=\"tags-and-pronunciation.html\""),
              std::string::npos);
    EXPECT_NE(Read(kHelp / "listening.html").find("href=\"tags-and-pronunciation.html\""),
              std::string::npos);
    const std::string page = Read(kHelp / "tags-and-pronunciation.html");
    for (const char* words :
         {"Use the pronunciation list", "Obey speaker, silence and speed tags",
          "\\Vce=Speaker=English (America)\\", "\\Pau=2000\\", "\\RSpd=150\\", "--plain"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
}

TEST(HelpPages, MoreVoicesShowsWhereFliteVoiceFilesGoAndNamesSpeakersAsListed) {
    const std::string page = Read(kHelp / "more-voices.html");
    for (const char* words :
         {"~/.local/share/parlance/voices", ".flitevox", "eSpeak NG \u2014 English (America)",
          "Flite \u2014 slt (US English, female)", "--list-voices"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
}

TEST(HelpPages, MoreVoicesExplainsSystemVoicesSpeakAloudOnlyAndHowToAddThem) {
    const std::string page = Read(kHelp / "more-voices.html");
    for (const char* words : {"System \u2014 English (America) (espeak-ng)", "only speak aloud",
                              "speech-dispatcher-espeak-ng", "spd-say -O", "sd_generic",
                              "piper-generic.conf", "--export"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
}

}  // namespace

namespace {

// The pages say what the program does now: sentences that once said otherwise are gone.
TEST(HelpPages, DescribeTheProgramAsItIs) {
    struct Case {
        const char* page;
        std::vector<const char*> says;
        std::vector<const char*> never;
    } cases[] = {
        {"listening.html",
         {"act at once", "Page Up", "Choose Voice", "<b>Listen</b>"},
         {"take effect the next time"}},
        {"index.html",
         {"eSpeak NG", "Flite", "speech-dispatcher", "WAV", "MP3", "subtitles"},
         {"with the espeak-ng speech engine", "into an AIFF audio file"}},
        {"introduction.html",
         {"PDF, EPUB, HTML, ODT, DOCX and Markdown", "Open Recent", "dropped", "Choose Voice"},
         {"for plain text (.txt) files"}},
        {"miniboard.html", {"Keep Above Other Windows", "watch button"}, {}},
        {"hotkeys.html", {"Alt+F", "Page Up", "framed"}, {}},
    };
    for (const Case& c : cases) {
        const std::string html = Read(kHelp / c.page);
        for (const char* words : c.says)
            EXPECT_NE(html.find(words), std::string::npos) << c.page << " lacks: " << words;
        // A missing page would pass this loop, since nothing is found in an empty string. The loop
        // above catches it, as each case lists at least one phrase that must be there.
        for (const char* words : c.never)
            EXPECT_EQ(html.find(words), std::string::npos) << c.page << " still says: " << words;
    }
}

}  // namespace
