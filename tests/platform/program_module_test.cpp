#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module_abi.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Where a program folder copied away from the build keeps its modules.
enum class Layout {
    Beside,     // the modules in the executable's folder
    Installed,  // the executable in bin/, the modules in lib/parlance/
    Missing,    // no modules at all
    WrongAbi,   // modules of another build
};

struct Case {
    const char* name;
    const char* module;  // the module the export needs
    Layout layout;
};

// A program folder copied out of the build tree, laid out as `layout` says.
std::string LayOutProgram(const TempDir& temp, Layout layout, const std::string& module) {
    const std::string root = temp.File("parlance");
    const std::string bin = root + "/bin";
    fs::create_directories(bin);
    fs::copy(PARLANCE_BIN_DIR, bin, fs::copy_options::recursive);
    const std::vector<std::string> modules{"libparlance_flite.so", "libparlance_pdf.so",
                                           "libparlance_tags.so", "libparlance_speechd.so",
                                           "libparlance_portaudio.so"};
    for (const std::string& m : modules) {
        if (layout == Layout::Installed) {
            fs::create_directories(root + "/lib/parlance");
            fs::rename(bin + "/" + m, root + "/lib/parlance/" + m);
        } else if (layout != Layout::Beside) {
            fs::remove(bin + "/" + m);
        }
    }
    // The hand-off has no command of its own: a program of the build that makes one stands
    // beside the copied executable, so it looks for its modules where the program does.
    fs::copy_file(TAG_TRACK_PROBE, bin + "/tag_track_probe");
    if (layout == Layout::WrongAbi)
        fs::copy_file(std::string(PARLANCE_WRONG_ABI_DIR) + "/" + module + "/lib" + module + ".so",
                      bin + "/lib" + module + ".so");
    return bin + "/parlance";
}

// The program and the arguments of a run that needs the module: an export with a Flite voice or
// of a PDF, the hand-off of a finished file, the voice list (which looks for the system voices;
// no service answers at the address the run is given), reading aloud.
std::string ModuleCommand(const TempDir& temp, const std::string& program,
                          const std::string& module) {
    if (module == "parlance_flite") {
        WriteTextFile(temp.File("in.txt"), "The quick brown fox jumps over the lazy dog.\n");
        return "'" + program + "' --export " + temp.File("in.txt") + " " + temp.File("out.wav") +
               " --voice slt";
    }
    if (module == "parlance_pdf") {
        WritePdf(temp.File("in.pdf"), {{"The quick brown fox jumps over the lazy dog."}});
        return "'" + program + "' --export " + temp.File("in.pdf") + " " + temp.File("out.wav");
    }
    if (module == "parlance_tags") {
        RunCommand("sox -n -r 22050 -b 16 -c 1 '" + temp.File("out.wav") + "' synth 2 sine 440");
        return "HOME='" + temp.Path() + "' XDG_CONFIG_HOME='" + temp.File(".config") + "' '" +
               fs::path(program).parent_path().string() + "/tag_track_probe' '" +
               temp.File("out.wav") + "'";
    }
    if (module == "parlance_portaudio") {
        // Said aloud: the sound device is opened (or, without one, the silent sink stands in).
        WriteTextFile(temp.File("in.txt"), "Hello.\n");
        return "env -u PARLANCE_AUDIO '" + program + "' --say " + temp.File("in.txt");
    }
    return "SPEECHD_ADDRESS=unix_socket:" + temp.File("none.sock") + " SPEECHD_CMD=/bin/false '" +
           program + "' --list-voices";
}

double Seconds(const std::string& wav) {
    if (!FileExists(wav)) return 0;
    return std::atof(RunCommand("soxi -D '" + wav + "' 2>/dev/null").c_str());
}

}  // namespace

TEST(ProgramModules, ACopiedProgramLoadsItsOwnModulesAndRefusesOthers) {
    const std::vector<Case> cases{
        {"Flite beside the program", "parlance_flite", Layout::Beside},
        {"Flite installed", "parlance_flite", Layout::Installed},
        {"Flite missing", "parlance_flite", Layout::Missing},
        {"Flite of another build", "parlance_flite", Layout::WrongAbi},
        {"PDF beside the program", "parlance_pdf", Layout::Beside},
        {"PDF installed", "parlance_pdf", Layout::Installed},
        {"PDF missing", "parlance_pdf", Layout::Missing},
        {"PDF of another build", "parlance_pdf", Layout::WrongAbi},
        {"TagLib beside the program", "parlance_tags", Layout::Beside},
        {"TagLib installed", "parlance_tags", Layout::Installed},
        {"TagLib missing", "parlance_tags", Layout::Missing},
        {"TagLib of another build", "parlance_tags", Layout::WrongAbi},
        {"speech-dispatcher beside the program", "parlance_speechd", Layout::Beside},
        {"speech-dispatcher installed", "parlance_speechd", Layout::Installed},
        {"speech-dispatcher missing", "parlance_speechd", Layout::Missing},
        {"speech-dispatcher of another build", "parlance_speechd", Layout::WrongAbi},
        {"PortAudio beside the program", "parlance_portaudio", Layout::Beside},
        {"PortAudio installed", "parlance_portaudio", Layout::Installed},
        {"PortAudio missing", "parlance_portaudio", Layout::Missing},
        {"PortAudio of another build", "parlance_portaudio", Layout::WrongAbi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string program = LayOutProgram(temp, c.layout, c.module);
        const std::string module = c.module;
        const std::string file = "lib" + module + ".so";
        const std::string probe = temp.File("parlance/bin/tag_track_probe");
        // Whoever looks for the module names itself in what it says.
        const std::string looker = module == "parlance_tags" ? probe : program;
        // The loader's own account of every library it opens tells which copy was taken.
        const std::string command = "cd '" + temp.Path() + "' && LD_DEBUG=files LD_DEBUG_OUTPUT='" +
                                    temp.File("loads") + "' PARLANCE_AUDIO=null " +
                                    ModuleCommand(temp, program, module) + " 2>&1";
        int status = 0;
        const std::string said = RunCommand(command, &status);
        ASSERT_TRUE(WIFEXITED(status)) << "the program crashed: " << said;
        std::string loads;
        for (const auto& entry : fs::directory_iterator(temp.Path()))
            if (entry.path().filename().string().rfind("loads", 0) == 0)
                loads += ReadTextFile(entry.path().string());
        const std::string built = std::string(PARLANCE_BIN_DIR) + "/" + file;
        EXPECT_EQ(loads.find("file=" + built), std::string::npos) << "the build's module was used";
        const bool works = c.layout == Layout::Beside || c.layout == Layout::Installed;

        switch (c.layout) {
            case Layout::Beside:
            case Layout::Installed: {
                const std::string own = c.layout == Layout::Beside
                                            ? temp.File("parlance/bin/" + file)
                                            : temp.File("parlance/lib/parlance/" + file);
                EXPECT_NE(loads.find("file=" + own), std::string::npos) << loads;
                EXPECT_EQ(WEXITSTATUS(status), 0) << said;
                EXPECT_EQ(said.find(file), std::string::npos) << said;
                break;
            }
            case Layout::Missing:
                EXPECT_NE(said.find("parlance: " + file + " is not beside " + looker),
                          std::string::npos)
                    << said;
                break;
            case Layout::WrongAbi:
                EXPECT_NE(
                    said.find("parlance: " + temp.File("parlance/bin/" + file) +
                              " belongs to another build of Parlance (module version " +
                              std::to_string(kParlanceModuleAbi + 1) + ", this program needs " +
                              std::to_string(kParlanceModuleAbi) + "): not used"),
                    std::string::npos)
                    << said;
                break;
        }
        if (module == "parlance_flite" || module == "parlance_pdf") {
            if (works) {
                EXPECT_GT(Seconds(temp.File("out.wav")), 1.0) << said;
            }
            // Without its reader a PDF cannot be read; without Flite the export still runs
            // (the voice falls back), so only the message tells.
            if (!works && module == "parlance_pdf") {
                EXPECT_EQ(WEXITSTATUS(status), 1) << said;
                EXPECT_FALSE(FileExists(temp.File("out.wav")) && Seconds(temp.File("out.wav")) > 0)
                    << said;
            }
        } else if (module == "parlance_tags") {
            // Without TagLib the file is still linked into the library, untagged.
            EXPECT_NE(said.find(works ? "tagged 1" : "tagged 0"), std::string::npos) << said;
            EXPECT_TRUE(fs::is_symlink(temp.File("Music/Parlance Audio/out.wav"))) << said;
        } else if (module == "parlance_portaudio") {
            // Without a device the text is still said, to the silent sink.
            EXPECT_EQ(WEXITSTATUS(status), 0) << said;
        } else {
            // The program's own voices are listed with or without the system's.
            EXPECT_EQ(WEXITSTATUS(status), 0) << said;
            EXPECT_NE(said.find("eSpeak NG — "), std::string::npos) << said;
        }
    }
}

// The libraries behind documents, tags, codecs and system voices come in only with the run that
// needs them: a start that needs none of them maps none.
TEST(ProgramModules, AnExportOfTextLoadsNoDocumentTagOrServiceLibrary) {
    TempDir temp;
    WriteTextFile(temp.File("in.txt"), "Ten words of plain text said into a file here.\n");
    const std::string said = RunCommand(
        "cd '" + temp.Path() + "' && LD_DEBUG=files LD_DEBUG_OUTPUT='" + temp.File("loads") +
        "' PARLANCE_AUDIO=null '" + std::string(PARLANCE_BIN_DIR) + "/parlance' --export '" +
        temp.File("in.txt") + "' '" + temp.File("out.aiff") + "' --voice 2 2>&1");
    EXPECT_GT(Seconds(temp.File("out.aiff")), 1.0) << said;
    std::string loads;
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        if (entry.path().filename().string().rfind("loads", 0) == 0)
            loads += ReadTextFile(entry.path().string());
    ASSERT_NE(loads.find("file=libespeak-ng.so"), std::string::npos) << loads;
    for (const char* library :
         {"libtag.so", "libzip.so", "libgumbo.so", "libcmark", "libcrypto.so", "libpoppler",
          "libspeechd.so", "libportaudio.so", "libjack.so", "libparlance_"})
        EXPECT_EQ(loads.find(std::string("file=") + library), std::string::npos) << library;
}
