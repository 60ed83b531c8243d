/*
 * Gives tests a scratch folder, whole-file reading and writing, and a way to run a check without
 * root's rights. TempDir ties the folder's life to the object, so paths taken from it are good
 * only while it lives. AsUnprivilegedUser hands such a folder over to another user and runs the
 * check in a forked child, which leaves the test process itself root.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "parlance-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    m_path = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make read-only folders a test created removable again.
    for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
        if (e.is_directory(ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

void WriteTextFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::string DataFile(const std::string& name) {
    return std::string(PARLANCE_TEST_DATA) + "/" + name;
}

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

bool AsUnprivilegedUser(const std::string& owned, bool (*check)(const std::string& folder)) {
    if (::geteuid() != 0) return check(owned);
    const uid_t nobody = 65534;
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(owned, ec))
        if (::lchown(e.path().c_str(), nobody, nobody) != 0) return false;
    if (::lchown(owned.c_str(), nobody, nobody) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        // The user id goes last: once it is dropped, the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            _exit(3);
        // _exit keeps the child from running the exit handlers and flushing the buffers it
        // inherited from the test process.
        _exit(check(owned) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, or by code 3 above, counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
