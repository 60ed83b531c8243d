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
    const std::vector<std::string> modules{"libparlance_flite.so", "libparlance_pdf.so"};
    for (const std::string& m : modules) {
        if (layout == Layout::Installed) {
            fs::create_directories(root + "/lib/parlance");
            fs::rename(bin + "/" + m, root + "/lib/parlance/" + m);
        } else if (layout != Layout::Beside) {
            fs::remove(bin + "/" + m);
        }
    }
    if (layout == Layout::WrongAbi)
        fs::copy_file(std::string(PARLANCE_WRONG_ABI_DIR) + "/" + module + "/lib" + module + ".so",
                      bin + "/lib" + module + ".so");
    return bin + "/parlance";
}

// What the export needs from the module: a Flite voice or a PDF to read.
std::string ExportArguments(const TempDir& temp, const std::string& module) {
    if (module == "parlance_flite") {
        WriteTextFile(temp.File("in.txt"), "The quick brown fox jumps over the lazy dog.\n");
        return temp.File("in.txt") + " " + temp.File("out.wav") + " --voice slt";
    }
    WritePdf(temp.File("in.pdf"), {{"The quick brown fox jumps over the lazy dog."}});
    return temp.File("in.pdf") + " " + temp.File("out.wav");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string program = LayOutProgram(temp, c.layout, c.module);
        const std::string file = "lib" + std::string(c.module) + ".so";
        // The loader's own account of every library it opens tells which copy was taken.
        const std::string command = "cd '" + temp.Path() + "' && LD_DEBUG=files LD_DEBUG_OUTPUT='" +
                                    temp.File("loads") + "' PARLANCE_AUDIO=null '" + program +
                                    "' --export " + ExportArguments(temp, c.module) + " 2>&1";
        int status = 0;
        const std::string said = RunCommand(command, &status);
        ASSERT_TRUE(WIFEXITED(status)) << "the program crashed: " << said;
        std::string loads;
        for (const auto& entry : fs::directory_iterator(temp.Path()))
            if (entry.path().filename().string().rfind("loads", 0) == 0)
                loads += ReadTextFile(entry.path().string());
        const std::string built = std::string(PARLANCE_BIN_DIR) + "/" + file;
        EXPECT_EQ(loads.find("file=" + built), std::string::npos) << "the build's module was used";

        switch (c.layout) {
            case Layout::Beside:
            case Layout::Installed: {
                const std::string own = c.layout == Layout::Beside
                                            ? temp.File("parlance/bin/" + file)
                                            : temp.File("parlance/lib/parlance/" + file);
                EXPECT_NE(loads.find("file=" + own), std::string::npos) << loads;
                EXPECT_EQ(WEXITSTATUS(status), 0) << said;
                EXPECT_GT(Seconds(temp.File("out.wav")), 1.0) << said;
                EXPECT_EQ(said.find(file), std::string::npos) << said;
                break;
            }
            case Layout::Missing:
                EXPECT_NE(said.find("parlance: " + file + " is not beside " + program),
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
        // Without its reader a PDF cannot be read; without Flite the export still runs (the
        // voice falls back), so only the message tells.
        if ((c.layout == Layout::Missing || c.layout == Layout::WrongAbi) &&
            std::string(c.module) == "parlance_pdf") {
            EXPECT_EQ(WEXITSTATUS(status), 1) << said;
            EXPECT_FALSE(FileExists(temp.File("out.wav")) && Seconds(temp.File("out.wav")) > 0)
                << said;
        }
    }
}
