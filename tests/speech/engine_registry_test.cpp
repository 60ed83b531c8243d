// The engines registered once for the whole program: what each tells the channel, that every
// engine present reaches the voice list through the registry, and that speech/ names none of
// them outside the one registration file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "speech/clsmactts.h"
#include "speech/engine_registry.h"
#include "speech/multi_engine.h"

namespace {

namespace fs = std::filesystem;

const char kRegistrationFile[] = "engine_list.cpp";

fs::path SpeechFolder() {
    return fs::path(PARLANCE_SOURCE_DIR) / "speech";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code of a source without its comments (string and character literals kept).
std::string WithoutComments(const std::string& source) {
    std::string out;
    size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < source.size() && source[end] != c) end += source[end] == '\\' ? 2 : 1;
            out += source.substr(i, end + 1 - i);
            i = end + 1;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i) + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Whether `code` holds `word` (in lower case) in any letter case where a word or a part of a
// camel-case name starts: "espeak" is in "CreateEspeakEngine", never in "TakeSpeakFailure".
bool NamesWord(const std::string& code, const std::string& word) {
    for (size_t i = 0; i + word.size() <= code.size(); ++i) {
        const auto at = static_cast<unsigned char>(code[i]);
        const bool starts =
            std::isupper(at) || i == 0 || !std::isalpha(static_cast<unsigned char>(code[i - 1]));
        if (!starts) continue;
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(code[i + k])) == word[k];
        if (same) return true;
    }
    return false;
}

// The technology folders under platform/ whose headers the registration file includes.
std::set<std::string> EngineFolders() {
    std::set<std::string> folders;
    const std::string source = ReadFile(SpeechFolder() / kRegistrationFile);
    const std::regex include("#include \"platform/([a-z0-9_]+)/");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), include);
         it != std::sregex_iterator(); ++it)
        folders.insert((*it)[1]);
    return folders;
}

TEST(EngineRegistry, EachEngineRegistersOnceWithWhatTheChannelNeedsOfIt) {
    struct Case {
        std::string name;
        EngineKind kind;
        bool voices_later;
        bool writes_files;
    };
    const std::vector<Case> expected = {{"eSpeak NG", EngineKind::Samples, false, true},
                                        {"Flite", EngineKind::Samples, false, true},
                                        {"Piper", EngineKind::Samples, false, true},
                                        {"System", EngineKind::Aloud, true, false}};
    const std::vector<EngineRegistration>& engines = RegisteredEngines();
    ASSERT_EQ(engines.size(), expected.size());
    for (size_t i = 0; i < engines.size(); ++i) {
        const EngineRegistration& e = engines[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.voices_later, expected[i].voices_later);
        EXPECT_EQ(e.writes_files, expected[i].writes_files);
        // Each kind brings what the channel makes its reader from, and only that.
        EXPECT_EQ(static_cast<bool>(e.make_engine), e.kind == EngineKind::Samples);
        EXPECT_EQ(static_cast<bool>(e.connect), e.kind == EngineKind::Aloud);
        EXPECT_EQ(e.aloud_only.empty(), e.writes_files);
        EXPECT_EQ(FindRegisteredEngine(e.name), &e);
    }
    EXPECT_EQ(FindRegisteredEngine("Festival"), nullptr);
    EXPECT_EQ(AloudOnlyMessage(),
              "System voices only speak aloud: choose an eSpeak NG or Flite voice to save speech "
              "to a file.");
}

TEST(EngineRegistry, EveryEngineThatMakesSamplesSpeaksThroughTheRegistry) {
    std::unique_ptr<SpeechEngine> engines = CreateSpeechEngines();
    ASSERT_TRUE(engines->Initialize());
    std::set<std::string> speaking;
    for (const EngineVoice& v : engines->Voices()) {
        const EngineRegistration* e = FindRegisteredEngine(v.engine);
        ASSERT_NE(e, nullptr) << v.name;
        EXPECT_EQ(e->kind, EngineKind::Samples) << v.name;
        EXPECT_EQ(v.identifier.rfind(e->name + ":", 0), 0u) << v.identifier;
        EXPECT_EQ(v.name.rfind(e->name + " \xe2\x80\x94 ", 0), 0u) << v.name;
        speaking.insert(v.engine);
    }
    // Piper speaks only where its environment is set up; these two are always installed.
    EXPECT_TRUE(speaking.count("eSpeak NG"));
    EXPECT_TRUE(speaking.count("Flite"));
}

TEST(EngineRegistry, TheChannelListsEachEngineAsItsRegistrationSays) {
    const VoiceList& list = *clsvoice().voices;
    ASSERT_GT(list.count, 0);
    std::vector<std::string> order;
    for (const VoiceInfo& v : list.entries) {
        const EngineRegistration* e = FindRegisteredEngine(std::string(v.engine.utf8_str()));
        ASSERT_NE(e, nullptr) << v.name;
        EXPECT_EQ(clsvoice().SpeaksAloudOnly(v.index), !e->writes_files) << v.name;
        if (order.empty() || order.back() != e->name) order.push_back(e->name);
    }
    // Engine after engine in the order they registered, none split.
    std::vector<std::string> registered;
    for (const EngineRegistration& e : RegisteredEngines())
        if (std::find(order.begin(), order.end(), e.name) != order.end())
            registered.push_back(e.name);
    EXPECT_EQ(order, registered);
}

// An engine's voices that arrive, or change, while the program runs take the place of its
// earlier ones; the voices of the other engines keep their order around them.
TEST(EngineRegistry, AnEnginesVoicesChangeInTheirPlaceInTheList) {
    clsmactts& channel = clsvoice();
    auto names = [&](const wxString& engine) {
        std::vector<std::string> out;
        for (const VoiceInfo& v : channel.voices->entries)
            if (v.engine == engine) out.push_back(std::string(v.name.utf8_str()));
        return out;
    };
    auto engines = [&] {
        std::vector<std::string> out;
        for (const VoiceInfo& v : channel.voices->entries)
            if (out.empty() || out.back() != v.engine.utf8_string())
                out.push_back(v.engine.utf8_string());
        return out;
    };
    const std::vector<std::string> espeak = names("eSpeak NG");
    const std::vector<std::string> before = engines();
    ASSERT_GE(before.size(), 2u);
    ASSERT_EQ(before[0], "eSpeak NG");
    ASSERT_EQ(before[1], "Flite");

    EngineVoice one{"English (America)", "3", "en-US", ""};
    EngineVoice two{"kal16", "0", "en-US", "flite"};
    two.name = "kal16 (flite)";
    channel.SetEngineVoices("System", {one, two});
    EXPECT_EQ(engines().back(), "System");
    std::vector<std::string> system = names("System");
    std::sort(system.begin(), system.end());
    EXPECT_EQ(system, (std::vector<std::string>{"System \xe2\x80\x94 English (America)",
                                                "System \xe2\x80\x94 kal16 (flite)"}));
    const int last = channel.voices->count - 1;
    EXPECT_TRUE(channel.SpeaksAloudOnly(last));
    EXPECT_EQ(channel.voices->count, static_cast<int>(channel.voices->entries.size()));

    // Flite's voices replaced: still between eSpeak NG's and the system's.
    channel.SetEngineVoices("Flite", {{"slt", "slt", "en-us", ""}});
    EXPECT_EQ(names("Flite"), std::vector<std::string>{"Flite \xe2\x80\x94 slt"});
    EXPECT_EQ(names("eSpeak NG"), espeak);
    EXPECT_EQ(engines(), (std::vector<std::string>{"eSpeak NG", "Flite", "System"}));
    for (int i = 0; i < channel.voices->count; ++i)
        EXPECT_EQ(channel.voices->entries[static_cast<size_t>(i)].index, i);

    // The system's voices gone again; an engine nobody registered changes nothing.
    channel.SetEngineVoices("System", {});
    EXPECT_TRUE(names("System").empty());
    const int count = channel.voices->count;
    channel.SetEngineVoices("Festival", {one});
    EXPECT_EQ(channel.voices->count, count);
    for (int i = 0; i < count; ++i) EXPECT_FALSE(channel.SpeaksAloudOnly(i)) << i;
}

TEST(EngineRegistry, SpeechNamesNoEngineOutsideTheRegistrationFile) {
    const std::set<std::string> folders = EngineFolders();
    // Every engine's technology folder is included there.
    for (const char* folder : {"espeak", "flite", "piper", "speechd"})
        EXPECT_TRUE(folders.count(folder)) << folder;
    size_t checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(SpeechFolder())) {
        const fs::path& path = entry.path();
        if (path.filename() == kRegistrationFile) continue;
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        ++checked;
        const std::string code = WithoutComments(ReadFile(path));
        for (const std::string& folder : folders) {
            EXPECT_EQ(code.find("platform/" + folder + "/"), std::string::npos)
                << path.filename() << " includes a header of " << folder;
            EXPECT_FALSE(NamesWord(code, folder)) << path.filename() << " names " << folder;
        }
        for (const EngineRegistration& e : RegisteredEngines())
            EXPECT_EQ(code.find("\"" + e.name), std::string::npos)
                << path.filename() << " names the engine " << e.name;
        EXPECT_FALSE(NamesWord(code, "speech-dispatcher")) << path.filename();
    }
    EXPECT_GT(checked, 30u) << "the speech folder was not found";
}

}  // namespace
