/*
 * Runs PiperSetup through the ready case and through its failures: no interpreter, no venv
 * support, no package index, a full disk and a cancel. Each test first points XDG_DATA_HOME at a
 * folder of its own, through PiperTestData or ScopedEnv, then builds a PiperSetup and compares the
 * State or the outcome of Install with what that situation calls for. The failing cases end in
 * ExpectNothingMade, which has to run while the variable still points at that folder.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/piper/piper_paths.h"
#include "platform/piper/piper_setup.h"
#include "tests/piper/piper_test_data.h"
#include "tests/support/small_disk.h"

namespace fs = std::filesystem;

namespace {

// Nothing of a failed set-up may be taken for an environment, nor stay behind.
void ExpectNothingMade(const std::string& data) {
    EXPECT_FALSE(PiperSetup::EnvironmentReady());
    EXPECT_FALSE(fs::exists(data + "/parlance/piper"));
    std::error_code ec;
    // A missing parlance folder sets `ec` and the loop never runs, so a set-up that stopped before
    // creating it passes too.
    for (fs::directory_iterator it(data + "/parlance", ec), end; !ec && it != end; it.increment(ec))
        EXPECT_EQ(it->path().filename().string().rfind(".piper-new-", 0), std::string::npos)
            << it->path();
}

// Sets an environment variable for one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one set to an empty value, so that the destructor
        // can put back either state.
        m_had = old != nullptr;
        if (old) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

}  // namespace

TEST(PiperSetup, TheSharedEnvironmentIsReady) {
    PiperTestData data;
    EXPECT_TRUE(PiperSetup::EnvironmentReady());
    PiperSetup setup;
    EXPECT_EQ(setup.State(), PiperState::Ready);
    // Nothing to do: no pip, no download.
    int steps = 0;
    EXPECT_TRUE(setup.Install([&](const PiperProgress&) { ++steps; }).Ok());
    EXPECT_EQ(steps, 0);
}

TEST(PiperSetup, WithoutPythonItSaysWhatToInstall) {
    // Without the link to the shared environment, the state depends on the interpreter that is
    // given.
    PiperTestData data(false);
    PiperSetup setup(data.Path() + "/no-such/python3");
    EXPECT_EQ(setup.State(), PiperState::NoPython);
    const PiperOutcome outcome = setup.Install(nullptr);
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::NoPython);
    EXPECT_NE(outcome.message.find("python3"), std::string::npos) << outcome.message;
    ExpectNothingMade(data.Path());
}

TEST(PiperSetup, WithoutVenvSupportItNamesTheDebianPackage) {
    PiperTestData data(false);
    // A python3 as Debian's is without python3-venv: its ensurepip cannot be imported.
    const std::string bin = data.Path() + "/bin";
    fs::create_directories(bin + "/site");
    // Python imports sitecustomize at start-up, and a None entry in sys.modules makes a later
    // import of that name fail.
    WriteTextFile(bin + "/site/sitecustomize.py", "import sys\nsys.modules['ensurepip'] = None\n");
    WriteTextFile(bin + "/python3",
                  "#!/bin/sh\nPYTHONPATH='" + bin + "/site' exec /usr/bin/python3 \"$@\"\n");
    ::chmod((bin + "/python3").c_str(), 0755);
    PiperSetup setup(bin + "/python3");
    EXPECT_EQ(setup.State(), PiperState::NoVenvSupport);
    const PiperOutcome outcome = setup.Install(nullptr);
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::NoVenvSupport);
    EXPECT_NE(outcome.message.find("python3-venv"), std::string::npos) << outcome.message;
    ExpectNothingMade(data.Path());
    // The same interpreter with its ensurepip can make the environment.
    EXPECT_EQ(PiperSetup("/usr/bin/python3").State(), PiperState::NotInstalled);
}

TEST(PiperSetup, WithoutThePackageIndexItSaysSoAndLeavesNothing) {
    PiperTestData data(false);
    // Nowhere to fetch from: a closed port, no local wheels, no cache, no retries.
    ScopedEnv index("PIP_INDEX_URL", "http://127.0.0.1:9/simple");
    ScopedEnv links("PIP_FIND_LINKS", "");
    ScopedEnv cache("PIP_NO_CACHE_DIR", "1");
    ScopedEnv retries("PIP_RETRIES", "0");
    PiperSetup setup;
    std::vector<std::string> steps;
    const PiperOutcome outcome =
        setup.Install([&](const PiperProgress& p) { steps.push_back(p.step); });
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::Network) << outcome.message;
    EXPECT_NE(outcome.message.find("could not be reached"), std::string::npos);
    ASSERT_FALSE(steps.empty());
    // The environment was already begun when the network failed, so there was something to clear
    // away.
    EXPECT_EQ(steps.front(), "Making the Python environment");
    ExpectNothingMade(data.Path());
}

TEST(PiperSetup, OnAFullDiskItSaysSoAndLeavesNothing) {
    SmallDisk disk(4096);
    SKIP_UNLESS_MOUNTED(disk);
    // Declared after the disk, so the variable is restored before the disk is taken down.
    ScopedEnv home("XDG_DATA_HOME", disk.File("data"));
    PiperSetup setup;
    const PiperOutcome outcome = setup.Install(nullptr);
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::DiskFull) << outcome.message;
    EXPECT_NE(outcome.message.find("disk is full"), std::string::npos) << outcome.message;
    ExpectNothingMade(disk.File("data"));
}

TEST(PiperSetup, CancelStopsPipAndLeavesNothing) {
    PiperTestData data(false);
    PiperSetup setup;
    const PiperOutcome outcome = setup.Install([&](const PiperProgress& p) {
        // Cancel is called from within the progress callback, while Install is still running;
        // rfind with position 0 matches only a step that begins with "Fetching ".
        if (p.step.rfind("Fetching ", 0) == 0) setup.Cancel();
    });
    EXPECT_EQ(outcome.kind, PiperOutcome::Kind::Cancelled) << outcome.message;
    ExpectNothingMade(data.Path());
}
