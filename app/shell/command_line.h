#pragma once

#include <string>
#include <vector>

/// What the command line asks for.
struct CommandLine {
    enum class Action {
        Window,
        Help,
        Version,
        ListVoices,
        Say,
        Export,
        InstallVoice,
        RemoveVoice,
        Invalid
    };
    Action action = Action::Window;
    std::string input;   ///< --say / --export: the text file, "-" for standard input
    std::string output;  ///< --export: the AIFF file
    int voice = -1;      ///< --voice: a list position; -1 keeps the default voice
    int speed = 0;       ///< --speed: -10 ... 10
    bool plain = false;  ///< --plain: the text as written, without pronunciation list and tags
    std::string error;   ///< Invalid: one line naming the bad argument
    int subtitles = 0;   ///< --subtitles: kWriteSubtitlesSrt or kWriteSubtitlesLrc, else 0
    /// Window: documents to open (the first is opened).
    std::vector<std::string> files;
    /// --voice: a voice's name instead of a position; --install-voice, --remove-voice: the
    /// Piper voice's catalogue name.
    std::string voiceName;
};

/// Reads the arguments after the program name. No arguments: the window.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The usage text of --help.
std::string CommandLineUsage();

/// Runs a command-line action without any window, lock or settings write; returns the exit
/// status: 0 done, 1 a file could not be read or written, 2 a bad argument. Speech follows the
/// program's pronunciation list (PE.xml beside it) and the text's tags unless `plain`.
int RunCommandLine(const CommandLine& command);
