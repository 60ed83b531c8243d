// A Piper voice that cannot be patched to report its words' times, as the main window shows it:
// a copy of a real voice with a second Ceil node, which Piper's patch cannot tell from the one
// that times the phonemes, read once from the command line (where the patch is tried and fails),
// then listed with a tooltip that says it marks whole sentences.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/globals.h"
#include "platform/piper/piper_paths.h"
#include "speech/clsmactts.h"
#include "tests/piper/piper_test_data.h"
#include "tests/support/e2e.h"
#include "tests/support/gui_test.h"
#include "ui/common/editor_font.h"
#include "ui/common/window_globals.h"
#include "ui/main/frmmain.h"

namespace fs = std::filesystem;

namespace {

const char kSentences[] = "Piper \u2014 English (United States), sentences, medium";
const char kLjspeech[] = "Piper \u2014 English (United States), ljspeech, medium";

// Gives the voice `key` of `data` a second, unused Ceil node and the dataset name "sentences".
void MakeUnpatchable(const PiperTestData& data, const std::string& key) {
    TempDir scratch;
    const std::string script = scratch.File("unpatchable.py");
    std::ofstream(script) << "import json, sys\n"
                             "import onnx\n"
                             "model = sys.argv[1]\n"
                             "graph = onnx.load(model)\n"
                             "ceil = next(n for n in graph.graph.node if n.op_type == 'Ceil')\n"
                             "graph.graph.node.append(onnx.helper.make_node(\n"
                             "    'Ceil', [ceil.input[0]], ['unused_second_ceil']))\n"
                             "onnx.save(graph, model)\n"
                             "with open(model + '.json', encoding='utf-8') as f:\n"
                             "    config = json.load(f)\n"
                             "config['dataset'] = 'sentences'\n"
                             "with open(model + '.json', 'w', encoding='utf-8') as f:\n"
                             "    json.dump(config, f)\n";
    int status = 0;
    const std::string out = RunCommand(
        "'" + PiperPython() + "' '" + script + "' '" + data.Voices() + "/" + key + ".onnx' 2>&1",
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
}

int VoiceNamed(const wxString& name) {
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.name == name) return v.index;
    return -1;
}

TEST(PiperSentenceVoice, AVoiceThatCannotBePatchedSaysInItsTooltipThatItMarksWholeSentences) {
    PiperTestData data;
    data.CopyVoice("en_US-ljspeech-medium", "en_US-ljspeech-medium", true);
    data.CopyVoice("en_US-ljspeech-medium", "en_US-sentences-medium");
    ASSERT_NO_FATAL_FAILURE(MakeUnpatchable(data, "en_US-sentences-medium"));

    // The first reading with the voice tries the patch; the voice still reads.
    ProgramCopy program;
    TempDir scratch;
    std::ofstream(scratch.File("text.txt")) << "One sentence here. And another, with a comma.\n";
    int status = 0;
    const std::string said = RunCommand(
        "env -u DISPLAY HOME='" + program.Home() + "' XDG_DATA_HOME='" + data.Path() +
            "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null '" + program.File("parlance") + "' --say '" +
            scratch.File("text.txt") + "' --voice '" + kSentences + "' </dev/null 2>&1",
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    ASSERT_TRUE(fs::exists(PiperUnpatchableNote(data.Voices(), "en_US-sentences-medium")));
    EXPECT_FALSE(fs::exists(PiperAlignedModel("en_US-sentences-medium")));

    TempDir folder;
    CopyProgramFolder(folder.Path());
    UseProgramFolder(folder.Path());
    g_readerindex = VoiceNamed(wxString::FromUTF8(kSentences));
    ASSERT_GE(g_readerindex, 0);
    ReadFontStyle();
    auto* frame = new frmmain(nullptr);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    const wxString sentences = wxString::FromUTF8(kSentences);
    EXPECT_EQ(frame->choice_speaker->GetToolTipText(),
              sentences + "\nMarks whole sentences, not each word");

    // Another voice chosen from the list: its tooltip is its name alone; back again, the note.
    const size_t voices = clsvoice().voices->entries.size();
    ASSERT_TRUE(WaitFor([&] { return frame->choice_speaker->GetCount() == voices; }));
    for (const char* name : {kLjspeech, kSentences}) {
        const int index = VoiceNamed(wxString::FromUTF8(name));
        ASSERT_GE(index, 0) << name;
        frame->choice_speaker->SetSelection(index);
        wxCommandEvent chosen(wxEVT_CHOICE, frame->choice_speaker->GetId());
        chosen.SetEventObject(frame->choice_speaker);
        chosen.SetInt(index);
        frame->choice_speaker->ProcessWindowEvent(chosen);
        EXPECT_EQ(g_readerindex, index);
    }
    EXPECT_EQ(frame->choice_speaker->GetToolTipText(),
              sentences + "\nMarks whole sentences, not each word");
    frame->choice_speaker->SetSelection(VoiceNamed(wxString::FromUTF8(kLjspeech)));
    EXPECT_EQ(frame->choice_speaker->GetToolTipText(), wxString::FromUTF8(kLjspeech));
    DestroyAndWait(frame);
}

}  // namespace
