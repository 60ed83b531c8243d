// Flite's libraries come in with the first use of one of its voices, not with the voice list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/flite/deferred_flite_engine.h"
#include "speech/multi_engine.h"
#include "tests/support/temp_dir.h"

namespace {

// Looks for the library in the kernel's list of files mapped into this process, so it sees Flite
// whether it came in at program start or was opened later at run time.
bool FliteLoaded() {
    return ReadTextFile("/proc/self/maps").find("libflite") != std::string::npos;
}

// In a fresh copy of this program, where nothing has spoken with Flite yet.
TEST(DeferredFliteDeathTest, VoicesAreListedWithoutFliteWhichLoadsWhenOneSpeaks) {
    // The default style only forks, and the child would inherit a Flite that an earlier test had
    // already mapped; "threadsafe" runs the program anew up to this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so its variables never reach the parent: the findings
    // go out as one line on stderr, which the pattern below has to match, along with exit code 0.
    EXPECT_EXIT(
        {
            TempDir folder;
            WriteTextFile(folder.File("mine.flitevox"), "listed by its name alone");
            setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
            std::unique_ptr<SpeechEngine> engine = CreateFliteEngine(folder.Path());
            const bool started = engine->Initialize();
            std::string names;
            for (const EngineVoice& v : engine->Voices()) names += v.name + "|";
            const bool early = FliteLoaded();
            const bool chosen = engine->SetVoice("slt");
            long samples = 0;
            engine->Synthesize(U"Hello there.", true,
                               [&](const short*, int count, const std::vector<EngineWord>&) {
                                   // Adds up over the calls; the line printed below says "speech
                                   // 1" only from 8001 samples on.
                                   samples += count;
                                   return true;
                               });
            const bool late = FliteLoaded();
            std::fprintf(stderr, "%d %s loaded before %d, chosen %d, speech %d, loaded after %d\n",
                         started, names.c_str(), early, chosen, samples > 8000, late);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "1 slt \\(US English, female\\)\\|rms \\(US English, male\\)\\|awb \\(Scottish English, "
        "male\\)\\|kal16 \\(US English, male\\)\\|mine \\(voice file\\)\\| loaded before 0, chosen "
        "1, speech 1, loaded after 1");
}

}  // namespace
