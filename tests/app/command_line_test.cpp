/*
 * Feeds argument lists straight to ParseCommandLine and checks the CommandLine that comes back,
 * without starting the program. Most tests are tables: each row holds the arguments and the fields
 * expected from them, and one loop parses and compares. A parse ends either in a usable action
 * with its input, output and options filled in, or in Action::Invalid with the reason in `error`.
 * The files named here are never created, so the results rest on the spelling of the arguments
 * alone.
 */
#include <gtest/gtest.h>

#include "app/shell/command_line.h"
#include "speech/subtitles.h"

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ParsesActionsAndOptions) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::string input, output;
        // A voice of -1 means that no number was given. "--voice 3" sets `voice` to 3 and leaves
        // `voiceName` empty, while "--voice Afrikaans" keeps -1 and fills `voiceName`.
        int voice, speed;
        // The default lets rows without a named voice leave this field out.
        std::string voiceName = "";
    } cases[] = {
        {{}, Action::Window, "", "", -1, 0},
        {{"--help"}, Action::Help, "", "", -1, 0},
        {{"--version"}, Action::Version, "", "", -1, 0},
        {{"--list-voices"}, Action::ListVoices, "", "", -1, 0},
        {{"--say", "-"}, Action::Say, "-", "", -1, 0},
        {{"--say", "a.txt", "--voice", "3", "--speed", "-10"}, Action::Say, "a.txt", "", 3, -10},
        {{"--speed", "10", "--export", "in.txt", "out.aiff"},
         Action::Export,
         "in.txt",
         "out.aiff",
         -1,
         10},
        {{"--say", "a.txt", "--voice", "English (Scotland)"},
         Action::Say,
         "a.txt",
         "",
         -1,
         0,
         "English (Scotland)"},
        {{"--export", "a.txt", "b.aiff", "--voice", "Afrikaans"},
         Action::Export,
         "a.txt",
         "b.aiff",
         -1,
         0,
         "Afrikaans"},
    };
    for (const auto& c : cases) {
        CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.args) << parsed.error;
        EXPECT_EQ(parsed.input, c.input);
        EXPECT_EQ(parsed.output, c.output);
        EXPECT_EQ(parsed.voice, c.voice);
        EXPECT_EQ(parsed.speed, c.speed);
        EXPECT_EQ(parsed.voiceName, c.voiceName);
    }
}

TEST(CommandLine, PlainGoesWithSayAndExport) {
    EXPECT_FALSE(ParseCommandLine({"--say", "a.txt"}).plain);
    const CommandLine say = ParseCommandLine({"--plain", "--say", "a.txt"});
    EXPECT_EQ(say.action, Action::Say) << say.error;
    EXPECT_TRUE(say.plain);
    // The flag comes last here and first in the case above: its place among the arguments does not
    // matter.
    const CommandLine exported = ParseCommandLine({"--export", "a.txt", "b.aiff", "--plain"});
    EXPECT_EQ(exported.action, Action::Export) << exported.error;
    EXPECT_TRUE(exported.plain);
}

TEST(CommandLine, BadArgumentsAreNamedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        // The part of the command line that the message must quote: the value when the value is
        // wrong ("11"), the option when its value is missing or it does not fit the action
        // ("--voice" without anything to speak).
        std::string named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--say"}, "--say"},
        {{"--export", "only.txt"}, "--export"},
        {{"--say", "a", "--speed", "11"}, "11"},
        {{"--say", "a", "--speed", "-11"}, "-11"},
        {{"--say", "a", "--speed", "fast"}, "fast"},
        {{"--say", "a", "--voice", "1.5"}, "1.5"},
        {{"--say", "a", "--voice", "-1"}, "-1"},
        {{"--say", "a", "--voice"}, "--voice"},
        {{"--voice", "1"}, "--voice"},
        {{"--voice", "English (America)"}, "--voice"},
        {{"--say", "a", "--list-voices"}, "--list-voices"},
        {{"--export", "a.txt", "out"}, "out"},
        {{"--export", "a.txt", "talk.m4a"}, "talk.m4a"},
        {{"--say", "a.txt", "--subtitles", "srt"}, "--subtitles"},
        {{"--export", "a.txt", "b.mp3", "--subtitles", "vtt"}, "vtt"},
        {{"--export", "a.txt", "b.mp3", "--subtitles"}, "--subtitles"},
        // A file to open in the window goes alone.
        {{"--say", "a.txt", "b.pdf"}, "b.pdf"},
        {{"--list-voices", "b.pdf"}, "b.pdf"},
        {{"--plain"}, "--plain"},
        {{"--plain", "--list-voices"}, "--plain"},
    };
    for (const auto& c : cases) {
        CommandLine parsed = ParseCommandLine(c.args);
        // Speeds 11 and -11 lie one step outside the range at either end. For voices, "1.5" and
        // "-1" look like numbers but are no valid position, and they must be refused here instead
        // of being kept as voice names.
        EXPECT_EQ(parsed.action, Action::Invalid) << testing::PrintToString(c.args);
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
        // The error carries no line break of its own, so it can be printed as a single line.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(CommandLine, ExportFormatComesFromTheExtensionAndSubtitlesAreAsked) {
    struct Case {
        std::vector<std::string> args;
        // 0 stands for no subtitles, which is the result unless the option asks for a format.
        int subtitles;
    } cases[] = {
        {{"--export", "in.pdf", "out.MP3", "--subtitles", "lrc"}, kWriteSubtitlesLrc},
        {{"--subtitles", "srt", "--export", "in.epub", "out.opus"}, kWriteSubtitlesSrt},
        {{"--export", "in.txt", "out.flac"}, 0},
        {{"--export", "in.txt", "out.ogg"}, 0},
        {{"--export", "in.txt", "out.wav"}, 0},
        {{"--export", "in.txt", "out.aiff"}, 0},
    };
    for (const auto& c : cases) {
        CommandLine parsed = ParseCommandLine(c.args);
        // "out.MP3" has to be accepted as well, so the extension is compared without regard to
        // case.
        EXPECT_EQ(parsed.action, Action::Export) << testing::PrintToString(c.args) << parsed.error;
        EXPECT_EQ(parsed.subtitles, c.subtitles) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, FilesNamedAloneOpenInTheWindow) {
    struct Case {
        std::vector<std::string> args;
        // The names are expected in the order given and unchanged. A bare "--" ends the options:
        // it is not listed itself, and "--odd-name.md" after it counts as a file.
        std::vector<std::string> files;
    } cases[] = {
        {{"Report.pdf"}, {"Report.pdf"}},
        {{"/home/ann/a book.epub", "notes.TXT"}, {"/home/ann/a book.epub", "notes.TXT"}},
        {{"--", "--odd-name.md"}, {"--odd-name.md"}},
    };
    for (const auto& c : cases) {
        CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.action, Action::Window) << parsed.error;
        EXPECT_EQ(parsed.files, c.files);
    }
}

}  // namespace
