// A stored voice keeps its identity when the list order changes: the name decides.
#include <gtest/gtest.h>

#include "app/shell/stored_voice.h"
#include "speech/clsmactts.h"

namespace {

VoiceList ListOf(std::initializer_list<const char*> names) {
    VoiceList list;
    for (const char* n : names) {
        VoiceInfo v;
        v.index = static_cast<int>(list.entries.size());
        v.id = v.name = v.description = wxString::FromUTF8(n);
        list.entries.push_back(v);
    }
    list.count = static_cast<int>(list.entries.size());
    return list;
}

TEST(StoredVoice, NameDecidesOverPositionWhenItNamesAVoice) {
    // The same voices after a change of language: English ones no longer come first.
    const VoiceList list =
        ListOf({"German", "English (America)", "English (Scotland)", "English (Great Britain)"});
    struct Case {
        const char* name;
        const char* storedName;
        int storedIndex;
        int expect;
    } cases[] = {
        {"name found elsewhere", "English (Scotland)", 1, 2},
        {"name in other letter case", "english (great britain)", 0, 3},
        {"no name stored (older settings)", "", 1, 1},
        {"name of a voice no longer installed", "Klingon", 3, 3},
        {"position beyond the list stays for the caller to check", "", 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveStoredVoice(list, c.storedName, c.storedIndex), c.expect) << c.name;
}

TEST(StoredVoice, ExactNameWinsOverOneInOtherCase) {
    const VoiceList list = ListOf({"voice", "Voice"});
    EXPECT_EQ(FindVoiceByName(list, "Voice"), 1);
    EXPECT_EQ(FindVoiceByName(list, "VOICE"), 0);
    EXPECT_EQ(FindVoiceByName(list, ""), -1);
}

TEST(StoredVoice, NamesFindVoicesAcrossEnginesWithOrWithoutTheEngine) {
    const VoiceList list =
        ListOf({"eSpeak NG \u2014 English (America)", "eSpeak NG \u2014 English (Scotland)",
                "Flite \u2014 slt (US English, female)", "Flite \u2014 rms (US English, male)",
                "Other \u2014 slt (robot)"});
    struct Case {
        const char* name;
        int expect;
    } cases[] = {
        {"Flite \u2014 slt (US English, female)", 2},  // as the list shows it
        {"flite \u2014 RMS (us english, male)", 3},
        {"English (Scotland)", 1},  // stored before names carried their engine
        {"rms (US English, male)", 3},
        {"rms", 3},       // the short name of the one voice that has it
        {"slt", -1},      // two engines have an slt: the short name decides nothing
        {"English", -1},  // nor does a language several voices speak
        {"Flite", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindVoiceByName(list, wxString::FromUTF8(c.name)), c.expect) << c.name;
    // The stored name keeps the engine, so the same voice comes back.
    EXPECT_EQ(ResolveStoredVoice(list, StoredVoiceName(list, 2), 0), 2);
}

TEST(StoredVoice, ShortNameOfSeveralVoicesListsThemAll) {
    const VoiceList list = ListOf(
        {"Flite \u2014 kal16 (US English, male)", "Flite \u2014 slt (US English, female)",
         "System \u2014 kal16 (flite)", "System \u2014 slt (flite)", "Other \u2014 kal16 (robot)"});
    struct Case {
        const char* name;
        std::vector<int> expect;
    } cases[] = {
        {"kal16", {0, 2, 4}},
        {"KAL16", {0, 2, 4}},
        {"System \u2014 kal16 (flite)", {}},  // the whole name finds the one voice
        {"rms", {}},                          // fits none
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoicesSharingName(list, wxString::FromUTF8(c.name)), c.expect) << c.name;
    const VoiceList one = ListOf({"Flite \u2014 kal16 (US English, male)", "German"});
    EXPECT_TRUE(VoicesSharingName(one, "kal16").empty()) << "one voice fits: it is found";
    EXPECT_EQ(FindVoiceByName(one, "kal16"), 0);
}

TEST(StoredVoice, NameStoredBesideThePosition) {
    const VoiceList list = ListOf({"German", "English (America)"});
    EXPECT_EQ(StoredVoiceName(list, 1), "English (America)");
    EXPECT_EQ(StoredVoiceName(list, 2), "");
    EXPECT_EQ(StoredVoiceName(list, -1), "");
}

}  // namespace
