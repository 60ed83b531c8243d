#include <gtest/gtest.h>

#include "app/shell/command_line.h"

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ParsesActionsAndOptions) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::string input, output;
        int voice, speed;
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
    };
    for (const auto& c : cases) {
        CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.args) << parsed.error;
        EXPECT_EQ(parsed.input, c.input);
        EXPECT_EQ(parsed.output, c.output);
        EXPECT_EQ(parsed.voice, c.voice);
        EXPECT_EQ(parsed.speed, c.speed);
    }
}

TEST(CommandLine, PlainGoesWithSayAndExport) {
    EXPECT_FALSE(ParseCommandLine({"--say", "a.txt"}).plain);
    const CommandLine say = ParseCommandLine({"--plain", "--say", "a.txt"});
    EXPECT_EQ(say.action, Action::Say) << say.error;
    EXPECT_TRUE(say.plain);
    const CommandLine exported = ParseCommandLine({"--export", "a.txt", "b.aiff", "--plain"});
    EXPECT_EQ(exported.action, Action::Export) << exported.error;
    EXPECT_TRUE(exported.plain);
}

TEST(CommandLine, BadArgumentsAreNamedInOneLine) {
    struct Case {
        std::vector<std::string> args;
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
        {{"--say", "a", "--list-voices"}, "--list-voices"},
        {{"file.txt"}, "file.txt"},
        {{"--plain"}, "--plain"},
        {{"--plain", "--list-voices"}, "--plain"},
    };
    for (const auto& c : cases) {
        CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.action, Action::Invalid) << testing::PrintToString(c.args);
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

}  // namespace
