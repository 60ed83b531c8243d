// Which files of the voice folder make the speaker lists reload.
#include <gtest/gtest.h>

#include "ui/main/voice_folder_watch.h"

TEST(VoiceFolderWatch, OnlyAVoicesCompleteFilesCount) {
    struct Case {
        const char* path;
        bool voice;
    };
    const Case cases[] = {
        {"/home/u/.local/share/parlance/voices/en_US-ljspeech-medium.onnx", true},
        {"/home/u/.local/share/parlance/voices/en_US-ljspeech-medium.onnx.json", true},
        {"/v/my voice.onnx", true},
        // A download under way has a hidden name until it is complete.
        {"/v/.en_US-ljspeech-medium.onnx.part", false},
        {"/v/.en_US-ljspeech-medium.onnx", false},
        {"/v/.aligned", false},
        {"/v/kal.flitevox", false},
        {"/v/en_US-ljspeech-medium.onnx.json.tmp", false},
        {"/v/notes.txt", false},
        {"/v/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(VoiceFolderWatch::IsVoiceFile(c.path), c.voice) << c.path;
}
