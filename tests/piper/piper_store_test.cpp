/*
 * Tests how Piper voices are installed, listed and removed, and how their licence and catalogue
 * are fetched. Each test makes a PiperTestData first, so that the static calls and the store work
 * in a fresh data folder. The installing tests take a voice from the catalogue with VoiceOf, hand
 * it to Install, and check the outcome's kind before looking at the disk: the visible voice files,
 * the part kept under .partial and the patched copy. Tests that need the hub out of reach set
 * HF_ENDPOINT for a few calls and unset it again.
 */
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/piper/piper_paths.h"
#include "platform/piper/piper_voice_store.h"
#include "tests/piper/piper_test_data.h"

namespace fs = std::filesystem;

namespace {

const char kJohn[] = "en_US-john-medium";

// Reads the catalogue from disk at each call, so a test that edits the file must do so first. The
// voice is returned as a copy because `voices` ends with the call; an unknown key fails the test
// and yields an empty voice instead of a null dereference.
CatalogueVoice VoiceOf(const PiperVoiceStore& store, const std::string& key) {
    std::vector<CatalogueVoice> voices;
    std::string error;
    EXPECT_TRUE(store.LoadCatalogue(&voices, &error)) << error;
    const CatalogueVoice* voice = FindCatalogueVoice(voices, key);
    EXPECT_NE(voice, nullptr) << key;
    return voice ? *voice : CatalogueVoice();
}

// Every file under the voice folder that is not hidden: what a listing could take for a voice.
std::vector<std::string> VisibleFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that does not exist gives an empty list. Names with a leading dot are passed over,
    // .partial and .aligned among them, so the tests check for leftovers there separately.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string()[0] != '.')
            names.push_back(it->path().filename().string());
    return names;
}

// Gives -1 for a file that is missing, so a comparison with a catalogued size fails instead of
// throwing.
long long SizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// Expects `voice` to be the only one installed, with both files at exactly the catalogue's sizes.
void ExpectInstalledAsCatalogued(const PiperTestData& data, const CatalogueVoice& voice) {
    EXPECT_EQ(PiperVoiceStore::Installed(), std::vector<std::string>{voice.key});
    EXPECT_EQ(SizeOf(data.Voices() + "/" + voice.key + ".onnx"), voice.File(".onnx")->size);
    EXPECT_EQ(SizeOf(data.Voices() + "/" + voice.key + ".onnx.json"),
              voice.File(".onnx.json")->size);
    // Patched right after the download, newer than the model, so the first reading need not.
    const std::string aligned = PiperAlignedModel(voice.key);
    // The patched copy must be larger than the model. An assertion, because last_write_time below
    // would throw if the file were missing.
    ASSERT_GT(SizeOf(aligned), voice.File(".onnx")->size);
    EXPECT_GE(fs::last_write_time(aligned),
              fs::last_write_time(data.Voices() + "/" + voice.key + ".onnx"));
}

}  // namespace

TEST(PiperVoiceStore, InstallsAVoiceChecksItAndPatchesIt) {
    PiperTestData data;
    PiperVoiceStore store;
    const CatalogueVoice john = VoiceOf(store, kJohn);
    std::vector<PiperProgress> steps;
    const PiperOutcome outcome =
        store.Install(john, [&](const PiperProgress& p) { steps.push_back(p); });
    ASSERT_TRUE(outcome.Ok()) << outcome.message;
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
    ExpectInstalledAsCatalogued(data, john);
    // The bytes come in many steps, never backwards, to the end.
    ASSERT_GT(steps.size(), 20u);
    // Equal neighbours are allowed, since a new step may begin at the fraction where the last one
    // ended.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].fraction, steps[i - 1].fraction);
    EXPECT_EQ(steps.back().fraction, 1.0);
    // The partial file must be gone once the voice is in place.
    EXPECT_FALSE(fs::exists(data.Voices() + "/.partial/" + std::string(kJohn) + ".onnx"));
}

TEST(PiperVoiceStore, RefusesADownloadThatDoesNotMatchTheCatalogue) {
    PiperTestData data;
    // The catalogue says another digest for john's model than the file the hub sends.
    const std::string path = PiperVoiceStore::CataloguePath();
    std::string json = ReadTextFile(path);
    const std::string real = "\"md5_digest\": \"";
    const size_t entry = json.find("\"en/en_US/john/medium/en_US-john-medium.onnx\"");
    ASSERT_NE(entry, std::string::npos);
    // Searching on from the model's own entry finds the digest that belongs to it, not that of a
    // file listed earlier.
    const size_t digest = json.find(real, entry);
    ASSERT_NE(digest, std::string::npos);
    // An MD5 digest is 32 hexadecimal characters; replacing it with as many leaves the rest of the
    // JSON as it was.
    json.replace(digest + real.size(), 32, std::string(32, '0'));
    WriteTextFile(path, json);

    PiperVoiceStore store;
    // VoiceOf comes after the rewrite, so the voice carries the altered digest.
    const PiperOutcome outcome = store.Install(VoiceOf(store, kJohn), nullptr);
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::Damaged) << outcome.message;
    EXPECT_NE(outcome.message.find("checksum"), std::string::npos) << outcome.message;
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
    EXPECT_TRUE(VisibleFiles(data.Voices()).empty());
    // Nothing damaged is kept to resume from.
    EXPECT_FALSE(fs::exists(data.Voices() + "/.partial/" + std::string(kJohn) + ".onnx"));
}

TEST(PiperVoiceStore, ADownloadCutOffLeavesNothingListedAndTheNextTrySucceeds) {
    PiperTestData data;
    PiperVoiceStore store;
    const CatalogueVoice john = VoiceOf(store, kJohn);
    bool killed = false;
    // The download's own process dies half-way, as a crash or an out-of-memory kill would do.
    const PiperOutcome cut = store.Install(john, [&](const PiperProgress& p) {
        // The id must be above 0, because kill with 0 or a negative number signals whole process
        // groups, the test's own included. Waiting for more than 0.05 lets some bytes reach the
        // disk first, and `killed` keeps later steps from sending the signal again.
        if (!killed && p.fraction > 0.05 && store.ChildPid() > 0) {
            killed = ::kill(store.ChildPid(), SIGKILL) == 0;
        }
    });
    ASSERT_TRUE(killed);
    EXPECT_EQ(cut.kind, PiperOutcome::Kind::Failed) << cut.message;
    EXPECT_NE(cut.message.find("cut off"), std::string::npos) << cut.message;
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
    EXPECT_TRUE(VisibleFiles(data.Voices()).empty());
    // Part of the model must remain, more than nothing and less than the whole, for the next try
    // to go on from.
    const long long kept = SizeOf(data.Voices() + "/.partial/" + std::string(kJohn) + ".onnx");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, john.File(".onnx")->size);

    // -1 means that no download step has been seen yet. The first try was killed only past 0.05,
    // so one that resumes must report its first fraction above that.
    double firstFraction = -1;
    const PiperOutcome again = store.Install(john, [&](const PiperProgress& p) {
        if (firstFraction < 0 && p.step.rfind("Downloading", 0) == 0 && p.fraction > 0)
            firstFraction = p.fraction;
    });
    ASSERT_TRUE(again.Ok()) << again.message;
    ExpectInstalledAsCatalogued(data, john);
    // The next try went on from the part kept.
    EXPECT_GT(firstFraction, 0.05);
}

TEST(PiperVoiceStore, CancelStopsTheDownloadAndKeepsNothing) {
    PiperTestData data;
    PiperVoiceStore store;
    const CatalogueVoice john = VoiceOf(store, kJohn);
    const PiperOutcome outcome = store.Install(john, [&](const PiperProgress& p) {
        // Called from within Install's own callback, and again at any further step past 0.05, so
        // Cancel has to bear being repeated.
        if (p.fraction > 0.05) store.Cancel();
    });
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::Cancelled) << outcome.message;
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
    EXPECT_TRUE(VisibleFiles(data.Voices()).empty());
    // Unlike a download that was cut off, a cancelled one leaves no part to resume from.
    EXPECT_FALSE(fs::exists(data.Voices() + "/.partial/" + std::string(kJohn) + ".onnx"));
}

TEST(PiperVoiceStore, RemoveDeletesModelConfigurationAndPatchedCopy) {
    PiperTestData data;
    data.CopyVoice("en_US-ljspeech-medium", "en_US-ljspeech-medium", true);
    data.CopyVoice(kJohn, kJohn, true);
    // John was copied last yet is expected first, so the order comes from the listing and not from
    // the copying.
    ASSERT_EQ(PiperVoiceStore::Installed(),
              (std::vector<std::string>{kJohn, "en_US-ljspeech-medium"}));
    const PiperOutcome removed = PiperVoiceStore::Remove("en_US-ljspeech-medium");
    ASSERT_TRUE(removed.Ok()) << removed.message;
    for (const std::string& file : {data.Voices() + "/en_US-ljspeech-medium.onnx",
                                    data.Voices() + "/en_US-ljspeech-medium.onnx.json",
                                    PiperAlignedModel("en_US-ljspeech-medium")})
        EXPECT_FALSE(fs::exists(file)) << file;
    // The other voice stays whole.
    EXPECT_EQ(PiperVoiceStore::Installed(), std::vector<std::string>{kJohn});
    EXPECT_TRUE(fs::exists(PiperAlignedModel(kJohn)));
    EXPECT_EQ(PiperVoiceStore::Remove("en_US-ljspeech-medium").kind,
              PiperOutcome::Kind::NotInstalled);
    // Seen from the voice folder this key leads to parlance/piper, the link to the environment the
    // tests share. It must be refused as a key before anything is deleted, which the next line
    // confirms.
    EXPECT_EQ(PiperVoiceStore::Remove("../piper").kind, PiperOutcome::Kind::NotInCatalogue);
    EXPECT_TRUE(fs::exists(data.Path() + "/parlance/piper/bin/python3"));
}

TEST(PiperVoiceStore, ListsVoicesTheUserDropsInButNoHalfVoices) {
    PiperTestData data;
    // The name is not one from the catalogue: a voice counts by its pair of files, whatever it is
    // called.
    data.CopyVoice(kJohn, "my-own-voice");
    fs::copy_file(PiperTestData::Shared("parlance/voices/en_GB-cori-high.onnx.json"),
                  data.Voices() + "/config-only.onnx.json");
    // A configuration copied under a model's name will do, as the voice is to be left out for want
    // of its .onnx.json, not for its contents.
    fs::copy_file(PiperTestData::Shared("parlance/voices/en_GB-cori-high.onnx.json"),
                  data.Voices() + "/model-only.onnx");
    data.CopyVoice(kJohn, ".hidden");
    WriteTextFile(data.Voices() + "/cmu_us_aew.flitevox", "not a Piper voice");
    EXPECT_EQ(PiperVoiceStore::Installed(), std::vector<std::string>{"my-own-voice"});
    EXPECT_TRUE(PiperVoiceStore::IsInstalled("my-own-voice"));
    EXPECT_FALSE(PiperVoiceStore::IsInstalled("model-only"));
    EXPECT_FALSE(PiperVoiceStore::IsInstalled("config-only"));
    // A dropped-in voice goes as a downloaded one does.
    EXPECT_TRUE(PiperVoiceStore::Remove("my-own-voice").Ok());
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
}

TEST(PiperVoiceStore, ShowsTheLicenceFromTheModelCardAndKeepsIt) {
    PiperTestData data;
    PiperVoiceStore store;
    std::string licence;
    const PiperOutcome fetched =
        store.FetchLicence(VoiceOf(store, "en_US-ljspeech-medium"), &licence);
    ASSERT_TRUE(fetched.Ok()) << fetched.message;
    EXPECT_EQ(licence, "public domain");
    // Kept: read again without the hub.
    ::setenv("HF_ENDPOINT", "http://127.0.0.1:9", 1);
    std::string again;
    EXPECT_TRUE(store.FetchLicence(VoiceOf(store, "en_US-ljspeech-medium"), &again).Ok());
    ::unsetenv("HF_ENDPOINT");
    EXPECT_EQ(again, "public domain");
}

TEST(PiperVoiceStore, SaysSoWhenTheHubCannotBeReached) {
    PiperTestData data;
    PiperVoiceStore store;
    const CatalogueVoice john = VoiceOf(store, kJohn);
    ::setenv("HF_ENDPOINT", "http://127.0.0.1:9", 1);
    // Both calls are made before any check, so that HF_ENDPOINT is changed for these two alone.
    const PiperOutcome fetched = store.FetchCatalogue();
    const PiperOutcome installed = store.Install(john, nullptr);
    ::unsetenv("HF_ENDPOINT");
    EXPECT_EQ(fetched.kind, PiperOutcome::Kind::Network) << fetched.message;
    EXPECT_EQ(installed.kind, PiperOutcome::Kind::Network) << installed.message;
    EXPECT_NE(installed.message.find("could not be reached"), std::string::npos);
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
    // The catalogue kept before is still there.
    std::vector<CatalogueVoice> voices;
    std::string error;
    EXPECT_TRUE(store.LoadCatalogue(&voices, &error));
    // The failed fetch must not have replaced the catalogue with an empty or shortened one.
    EXPECT_GT(voices.size(), 100u);
}

TEST(PiperVoiceStore, WithoutTheEngineNothingIsFetched) {
    // The catalogue is copied in even without the environment, so VoiceOf still finds the voice
    // and Install alone has to refuse.
    PiperTestData data(false);
    PiperVoiceStore store;
    const PiperOutcome outcome = store.Install(VoiceOf(store, kJohn), nullptr);
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::NoEngine) << outcome.message;
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
}
