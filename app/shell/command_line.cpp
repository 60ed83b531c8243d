#include "app/shell/command_line.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "base/globals.h"
#include "app/shell/program_paths.h"
#include "app/shell/input_text.h"
#include "app/shell/leftovers.h"
#include "app/shell/voice_commands.h"
#include "documents/child_import.h"
#include "documents/document_import.h"
#include "platform/audio_format.h"
#include "platform/export_target.h"
#include "pronunciation/pronunciation_store.h"
#include "settings/atomic_file.h"
#include "app/shell/stored_voice.h"
#include "settings/number_text.h"
#include "speech/clsmactts.h"
#include "speech/reading_plan.h"
#include "speech/subtitles.h"
#include "documents/text_file.h"

namespace {

CommandLine Invalid(const std::string& message) {
    CommandLine c;
    c.action = CommandLine::Action::Invalid;
    c.error = message;
    return c;
}

// How long a pipe may stay silent before the read gives up: PARLANCE_INPUT_WAIT seconds, else
// a minute, time enough for a slow command to start writing.
int InputWaitSeconds() {
    const char* env = std::getenv("PARLANCE_INPUT_WAIT");
    long seconds = 0;
    if (env && ParseWholeInt(wxString::FromUTF8(env), seconds) && seconds > 0 && seconds < 86400)
        return static_cast<int>(seconds);
    return 60;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file, a named pipe, a process substitution (--say <(command)) or "-" for standard input,
// decoded block by block into the plan's pieces.
bool ReadInput(const std::string& input, const std::function<void(const std::string&)>& feeder,
               std::string& reason) {
    const int waitSeconds = InputWaitSeconds();
    int error = 0;
    TextBlockDecoder decoder;
    std::string text;
    const bool ok = ReadInputBlocks(
        input, waitSeconds * 1000,
        [&](const char* bytes, size_t length) {
            decoder.Add(bytes, length, text);
            feeder(text);
            text.clear();
        },
        &error);
    if (ok) {
        decoder.Finish(text);
        feeder(text);
        return true;
    }
    reason = error == kTextTooLarge ? TextTooLargeText() : DescribeFileError(error, false);
    if (error == kNothingCame)
        reason +=
            " for " + std::to_string(waitSeconds) + (waitSeconds == 1 ? " second" : " seconds");
    return false;
}

// Output that could not be written (a full disk, a closed pipe) is a failure like any other.
int FinishOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "parlance: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

// Runs the pending notifications until the channel reports the end of the text.
// Long enough for speech-dispatcher to start and list its voices on a busy machine.
constexpr double kSystemVoicesSeconds = 60;
// A piece said aloud at a time: some minutes of speech, a few megabytes in code points.
constexpr size_t kSayPieceBytes = 1 << 20;

// The receiver of the channel's notifications while the command line runs; none before.
std::function<void(int kind, int pos, int len)> g_receiver;

// The channel lives while the command runs, and is shut down before the toolkit's base goes.
struct CommandLineChannel {
    explicit CommandLineChannel(bool wanted) {
        if (!wanted) return;
        ChannelOutlet outlet;
        // Without a window the application object is a wxAppConsole: wxTheApp would cast it
        // to wxApp, which it is not.
        outlet.post = [](const std::function<void()>& task) {
            if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter(task);
        };
        outlet.deliver = [](int kind, int pos, int len) {
            if (g_receiver) g_receiver(kind, pos, len);
        };
        StartSpeechChannel(std::move(outlet));
    }
    ~CommandLineChannel() {
        StopSpeechChannel();
        g_receiver = nullptr;
    }
};

void WaitForEndOfSpeech(const bool& done) {
    while (!done) {
        // Without a window the application object is a wxAppConsole: wxTheApp would cast it
        // to wxApp, which it is not.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Every voice name holds a letter; anything else is meant as a position.
bool IsVoiceName(const std::string& text) {
    const wxString s = wxString::FromUTF8(text);
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it)
        if (wxIsalpha(*it)) return true;
    return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    bool voiceGiven = false, speedGiven = false, plainGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto needs = [&](size_t count) { return i + count < args.size(); };
        auto setAction = [&](CommandLine::Action action) {
            if (c.action != CommandLine::Action::Window) return false;
            c.action = action;
            return true;
        };
        if (a == "--help" || a == "-h") {
            if (!setAction(CommandLine::Action::Help)) return Invalid("more than one action: " + a);
        } else if (a == "--version") {
            if (!setAction(CommandLine::Action::Version))
                return Invalid("more than one action: " + a);
        } else if (a == "--list-voices") {
            if (!setAction(CommandLine::Action::ListVoices))
                return Invalid("more than one action: " + a);
        } else if (a == "--install-voice" || a == "--remove-voice") {
            if (!needs(1)) return Invalid(a + " needs a voice's name, e.g. en_US-ljspeech-medium");
            if (!setAction(a == "--install-voice" ? CommandLine::Action::InstallVoice
                                                  : CommandLine::Action::RemoveVoice))
                return Invalid("more than one action: " + a);
            c.voiceName = args[++i];
        } else if (a == "--say") {
            if (!needs(1)) return Invalid("--say needs a text file (or - for standard input)");
            if (!setAction(CommandLine::Action::Say)) return Invalid("more than one action: " + a);
            c.input = args[++i];
        } else if (a == "--export") {
            if (!needs(2)) return Invalid("--export needs a file to read and an audio file");
            if (!setAction(CommandLine::Action::Export))
                return Invalid("more than one action: " + a);
            c.input = args[++i];
            c.output = args[++i];
        } else if (a == "--voice" && needs(1) && IsVoiceName(args[i + 1])) {
            // A name as --list-voices shows it; a position stays the numeric form.
            c.voiceName = args[++i];
            voiceGiven = true;
        } else if (a == "--plain") {
            c.plain = plainGiven = true;
        } else if (a == "--voice" || a == "--speed") {
            if (!needs(1))
                return Invalid(a == "--voice" ? a + " needs a name or a number"
                                              : a + " needs a number");
            long value = 0;
            if (!ParseWholeInt(wxString::FromUTF8(args[i + 1]), value))
                return Invalid(a + " needs a whole number, not '" + args[i + 1] + "'");
            if (a == "--speed") {
                if (value < -10 || value > 10)
                    return Invalid("--speed must lie between -10 and 10, not " + args[i + 1]);
                c.speed = static_cast<int>(value);
                speedGiven = true;
            } else {
                if (value < 0 || value > 100000)
                    return Invalid("--voice must be a voice position from --list-voices, not " +
                                   args[i + 1]);
                c.voice = static_cast<int>(value);
                voiceGiven = true;
            }
            ++i;
        } else if (a == "--subtitles") {
            if (!needs(1)) return Invalid("--subtitles needs srt or lrc");
            const std::string& kind = args[++i];
            if (kind == "srt")
                c.subtitles = kWriteSubtitlesSrt;
            else if (kind == "lrc")
                c.subtitles = kWriteSubtitlesLrc;
            else
                return Invalid("--subtitles takes srt or lrc, not '" + kind + "'");
        } else if (a == "--") {
            for (++i; i < args.size(); ++i) c.files.push_back(args[i]);
        } else if (!a.empty() && a[0] != '-') {
            c.files.push_back(a);
        } else {
            return Invalid("unknown argument: " + a);
        }
    }
    if (!c.files.empty() && c.action != CommandLine::Action::Window)
        return Invalid("a file to open goes without other actions: " + c.files.front());
    const bool speaks =
        c.action == CommandLine::Action::Say || c.action == CommandLine::Action::Export;
    if ((voiceGiven || speedGiven || plainGiven) && !speaks)
        return Invalid("--voice, --speed and --plain go with --say or --export");
    if (c.subtitles && c.action != CommandLine::Action::Export)
        return Invalid("--subtitles goes with --export");
    // The output's extension names the format; a name that names none is refused before any
    // work, so no file of a surprising kind appears.
    if (c.action == CommandLine::Action::Export && !AudioFormatForPath(c.output, nullptr))
        return Invalid("cannot tell the audio format of " + c.output +
                       ": end it in .aiff, .wav, .flac, .ogg, .opus or .mp3");
    return c;
}

std::string CommandLineUsage() {
    return "Usage: parlance [option] [FILE...]\n"
           "Without options Parlance opens its window, with FILE in it when one is given.\n"
           "FILE may be a text file or a PDF, EPUB, HTML, ODT, DOCX or Markdown document.\n"
           "  --list-voices                  list the voices, one a line: position and name\n"
           "  --say FILE                     read a file aloud (- reads standard input)\n"
           "  --export FILE OUT.mp3          speak a file into an audio file; its extension\n"
           "                                 names the format: .aiff .wav .flac .ogg .opus .mp3\n"
           "  --subtitles srt|lrc            with --export: subtitles beside the audio file\n"
           "  --voice N|NAME                 with --say or --export: the voice at position N, or\n"
           "                                 the voice of that name (as --list-voices shows it)\n"
           "  --speed S                      with --say or --export: speed from -10 to 10\n"
           "  --plain                        with --say or --export: read the text as written,\n"
           "                                 without the pronunciation list and tags\n"
           "  --install-voice NAME           download and install the natural (Piper) voice NAME,\n"
           "                                 e.g. en_US-ljspeech-medium, setting Piper up first\n"
           "                                 when it is missing\n"
           "  --remove-voice NAME            remove the installed Piper voice NAME\n"
           "  --help                         show this text\n"
           "  --version                      show the version\n"
           "Exit status: 0 done, 1 a file could not be read or written (or a voice could not be\n"
           "installed or removed), 2 a bad argument (or a voice name the catalogue lacks).\n";
}

int RunCommandLine(const CommandLine& command) {
    const CommandLineChannel channel(command.action == CommandLine::Action::ListVoices ||
                                     command.action == CommandLine::Action::Say ||
                                     command.action == CommandLine::Action::Export);
    // The system's voices are looked for only when a voice is listed or named; a service that
    // does not answer in time leaves them out.
    if (command.action == CommandLine::Action::InstallVoice)
        return InstallPiperVoice(command.voiceName);
    if (command.action == CommandLine::Action::RemoveVoice)
        return RemovePiperVoice(command.voiceName);
    if (command.action == CommandLine::Action::ListVoices || !command.voiceName.empty() ||
        (command.voice >= 0 && command.voice >= clsvoice().voices->count))
        clsvoice().WaitForLateVoices(kSystemVoicesSeconds);
    switch (command.action) {
        case CommandLine::Action::Invalid:
            std::fprintf(stderr, "parlance: %s (see parlance --help)\n", command.error.c_str());
            return 2;
        case CommandLine::Action::Help:
            std::fputs(CommandLineUsage().c_str(), stdout);
            return FinishOutput();
        case CommandLine::Action::Version:
            std::puts("Parlance Linux 2.0");
            return FinishOutput();
        case CommandLine::Action::ListVoices:
            for (const VoiceInfo& v : clsvoice().voices->entries)
                std::printf("%d\t%s\n", v.index, static_cast<const char*>(v.name.utf8_str()));
            return FinishOutput();
        case CommandLine::Action::Window:
            return 0;
        case CommandLine::Action::Say:
        case CommandLine::Action::Export:
        case CommandLine::Action::InstallVoice:
        case CommandLine::Action::RemoveVoice:
            break;
    }

    int voice = command.voice;
    if (!command.voiceName.empty()) {
        voice = FindVoiceByName(*clsvoice().voices, wxString::FromUTF8(command.voiceName));
        if (voice < 0) {
            const std::vector<int> fits =
                VoicesSharingName(*clsvoice().voices, wxString::FromUTF8(command.voiceName));
            if (fits.empty()) {
                std::fprintf(stderr, "parlance: --voice '%s' names no voice (see --list-voices)\n",
                             command.voiceName.c_str());
                return 2;
            }
            std::string names;
            for (int fit : fits)
                names += std::string(names.empty() ? "" : ", ") + std::to_string(fit) + " \"" +
                         std::string(
                             clsvoice().voices->entries[static_cast<size_t>(fit)].name.utf8_str()) +
                         "\"";
            std::fprintf(stderr,
                         "parlance: --voice '%s' fits %zu voices: %s; give the position or the "
                         "whole name\n",
                         command.voiceName.c_str(), fits.size(), names.c_str());
            return 2;
        }
    }
    if (voice >= clsvoice().voices->count) {
        std::fprintf(stderr, "parlance: --voice %d names no voice (there are %d)\n", command.voice,
                     clsvoice().voices->count);
        return 2;
    }
    if (command.action == CommandLine::Action::Export) {
        // Refused before anything is read or spoken: the file must be a regular one or a new
        // name, and never the text being exported.
        std::string target, reason;
        if (!ResolveExportTarget(command.output, &target, &reason)) {
            std::fprintf(stderr, "parlance: cannot write %s: %s\n", command.output.c_str(),
                         reason.c_str());
            return 1;
        }
        // Neither the audio nor its subtitles may land on the text (a file, or what standard
        // input reads from).
        std::vector<std::string> written = {target};
        if (command.subtitles)
            written.push_back(SubtitlePathFor(
                command.output,
                (command.subtitles & kWriteSubtitlesLrc) ? SubtitleKind::Lrc : SubtitleKind::Srt));
        for (const std::string& path : written) {
            const bool isInput = command.input == "-" ? IsSameFileAsDescriptor(path, 0)
                                                      : IsSameFile(command.input, path);
            if (!isInput) continue;
            const std::string shown = path == target ? command.output : path;
            std::fprintf(stderr, "parlance: cannot write %s: it is the text %s being exported\n",
                         shown.c_str(), command.input == "-" ? "(standard input)" : "file");
            return 1;
        }
        // An interrupted export leaves no temporary file behind.
        RemovePartFilesOnTerminationSignals();
        RemoveLeftoversOfKilledRuns();
    }
    std::vector<PronunciationRule> rules;
    PlanOptions options;
    if (command.plain) {
        options.tags = options.pronunciations = false;
    } else {
        // The list the window uses, from beside the program; without one, no words are replaced.
        if (g_AppPath.empty()) ComputeAppPaths();
        LoadWordXml(PronunciationListPath());
        rules = CurrentPronunciationRules();
    }
    // Said aloud, the text is kept once, as UTF-8, and goes to the channel a piece at a time;
    // written to a file, it goes into one plan piece by piece.
    const bool say = command.action == CommandLine::Action::Say;
    std::string sayText;
    SpeechPlanBuilder builder(rules, options);
    PlanFeeder feeder(builder);
    const std::function<void(const std::string&)> take = [&](const std::string& utf8) {
        if (say)
            sayText += utf8;
        else
            feeder.Add(utf8);
    };
    // Documents are read from regular files only: a pipe's bytes are read once, as text.
    if (command.input != "-" && IsRegularFile(command.input) &&
        DetectDocumentKind(command.input) != DocumentKind::Text) {
        // In a child process under limits: a crafted document ends with a message, not a crash.
        ImportResult imported =
            ImportDocumentInChild(command.input, DetectDocumentKind(command.input));
        if (imported.status != ImportStatus::Ok) {
            std::fprintf(stderr, "parlance: %s\n",
                         ImportFailureMessage(imported.status, command.input).c_str());
            return 1;
        }
        if (imported.text.size() > kMaxDocumentText) {
            std::fprintf(stderr, "parlance: cannot read %s: %s\n", command.input.c_str(),
                         TextTooLargeText().c_str());
            return 1;
        }
        take(imported.text);
    } else {
        std::string reason;
        if (!ReadInput(command.input, take, reason)) {
            std::fprintf(stderr, "parlance: cannot read %s: %s\n",
                         command.input == "-" ? "standard input" : command.input.c_str(),
                         reason.c_str());
            return 1;
        }
    }

    bool done = false;
    WriteOutcome outcome;
    g_receiver = [&done, &outcome](int kind, int, int) {
        if (kind != VoxKindOf(ReadingEvent::End)) return;
        done = true;
        outcome = clsvoice().FinishedWrite();
    };
    if (voice >= 0) clsvoice().SetVoice(voice);
    clsvoice().SetRate(command.speed);
    if (say) {
        PlanPieces pieces(sayText, std::move(rules), options, kSayPieceBytes);
        SpeechPlan plan;
        while (pieces.Next(&plan)) {
            done = false;
            clsvoice().SpeakPlan(std::move(plan));
            WaitForEndOfSpeech(done);
            const wxString failure = clsvoice().TakeSpeakFailure();
            if (!failure.empty()) {
                std::fprintf(stderr, "parlance: %s\n",
                             static_cast<const char*>(failure.utf8_str()));
                return 1;
            }
        }
        return 0;
    }
    feeder.Finish();
    SpeechPlan plan = builder.Finish();
    clsvoice().WritePlan(std::move(plan), wxString::FromUTF8(command.output), command.subtitles);
    WaitForEndOfSpeech(done);
    if (!outcome.complete) {
        std::fprintf(stderr, "parlance: cannot write %s: %s\n", command.output.c_str(),
                     static_cast<const char*>(outcome.error.utf8_str()));
        return 1;
    }
    return 0;
}
