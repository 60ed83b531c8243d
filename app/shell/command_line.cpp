#include "app/shell/command_line.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <thread>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "app/globals.h"
#include "pronunciation/pronunciation_store.h"
#include "platform/export_target.h"
#include "settings/atomic_file.h"
#include "settings/number_text.h"
#include "speech/clsmactts.h"
#include "speech/reading_plan.h"
#include "speech/vox_event.h"
#include "ui/main/text_file.h"

namespace {

CommandLine Invalid(const std::string& message) {
    CommandLine c;
    c.action = CommandLine::Action::Invalid;
    c.error = message;
    return c;
}

bool ReadInput(const std::string& input, std::string& bytes) {
    if (input != "-") return ReadWholeFile(input, bytes);
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
}

// Output that could not be written (a full disk, a closed pipe) is a failure like any other.
int FinishOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "parlance: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

// Runs the pending notifications until the channel reports the end of the text.
void WaitForEndOfSpeech(const bool& done) {
    while (!done) {
        // Without a window the application object is a wxAppConsole: wxTheApp would cast it
        // to wxApp, which it is not.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
        } else if (a == "--say") {
            if (!needs(1)) return Invalid("--say needs a text file (or - for standard input)");
            if (!setAction(CommandLine::Action::Say)) return Invalid("more than one action: " + a);
            c.input = args[++i];
        } else if (a == "--export") {
            if (!needs(2)) return Invalid("--export needs a text file and an AIFF file");
            if (!setAction(CommandLine::Action::Export))
                return Invalid("more than one action: " + a);
            c.input = args[++i];
            c.output = args[++i];
        } else if (a == "--plain") {
            c.plain = plainGiven = true;
        } else if (a == "--voice" || a == "--speed") {
            if (!needs(1)) return Invalid(a + " needs a number");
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
        } else {
            return Invalid("unknown argument: " + a);
        }
    }
    const bool speaks =
        c.action == CommandLine::Action::Say || c.action == CommandLine::Action::Export;
    if ((voiceGiven || speedGiven || plainGiven) && !speaks)
        return Invalid("--voice, --speed and --plain go with --say or --export");
    return c;
}

std::string CommandLineUsage() {
    return "Usage: parlance [option]\n"
           "Without options Parlance opens its window.\n"
           "  --list-voices                  list the voices, one a line: position and name\n"
           "  --say FILE                     read a text file aloud (- reads standard input)\n"
           "  --export FILE OUT.aiff         speak a text file into an AIFF audio file\n"
           "  --voice N                      with --say or --export: the voice at position N\n"
           "  --speed S                      with --say or --export: speed from -10 to 10\n"
           "  --plain                        with --say or --export: read the text as written,\n"
           "                                 without the pronunciation list and tags\n"
           "  --help                         show this text\n"
           "  --version                      show the version\n"
           "Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument.\n";
}

int RunCommandLine(const CommandLine& command) {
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
            for (const VoiceInfo& v : clsvoice.voices->entries)
                std::printf("%d\t%s\n", v.index, static_cast<const char*>(v.name.utf8_str()));
            return FinishOutput();
        case CommandLine::Action::Window:
            return 0;
        case CommandLine::Action::Say:
        case CommandLine::Action::Export:
            break;
    }

    if (command.voice >= clsvoice.voices->count) {
        std::fprintf(stderr, "parlance: --voice %d names no voice (there are %d)\n", command.voice,
                     clsvoice.voices->count);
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
        if (command.input != "-" && IsSameFile(command.input, target)) {
            std::fprintf(stderr, "parlance: cannot write %s: it is the text file being exported\n",
                         command.output.c_str());
            return 1;
        }
        // An interrupted export leaves no temporary file behind.
        RemovePartFilesOnTerminationSignals();
    }
    std::string bytes;
    if (!ReadInput(command.input, bytes)) {
        std::fprintf(stderr, "parlance: cannot read %s\n", command.input.c_str());
        return 1;
    }
    const wxString text = wxString::FromUTF8(NormalizeLineEnds(DecodeTextBytes(bytes)));
    SpeechPlan plan = PlainSpeechPlan(CodePoints(text));
    if (!command.plain) {
        // The list the window uses, from beside the program; without one, no words are replaced.
        if (g_AppPath.empty())
            SetProgramFolder(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
        LoadWordXml(g_AppPath + "/PE.xml");
        plan = BuildSpeechPlan(CodePoints(text), CurrentPronunciationRules(), PlanOptions());
    }

    bool done = false;
    WriteOutcome outcome;
    SetHeadlessVoxReceiver([&done, &outcome](int kind, int, int) {
        if (kind != 2) return;
        done = true;
        outcome = clsvoice.FinishedWrite();
    });
    if (command.voice >= 0) clsvoice.SetVoice(command.voice);
    clsvoice.SetRate(command.speed);
    if (command.action == CommandLine::Action::Say) {
        clsvoice.SpeakPlan(std::move(plan));
        WaitForEndOfSpeech(done);
        return 0;
    }
    clsvoice.WritePlan(std::move(plan), wxString::FromUTF8(command.output));
    WaitForEndOfSpeech(done);
    if (!outcome.complete) {
        std::fprintf(stderr, "parlance: cannot write %s: %s\n", command.output.c_str(),
                     static_cast<const char*>(outcome.error.utf8_str()));
        return 1;
    }
    return 0;
}
