/*
 * Runs a callable in a forked child under an address-space cap and turns the child's end into a
 * value for the parent. RunCappedStatus passes back an exit code alone; RunCapped also carries the
 * import's result through a pipe as a 4-byte status, an 8-byte length and the text. The parent
 * accepts that record only after exit code 0 and a matching length.
 */
#include "tests/documents/capped_child.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The first number in statm is the total size in pages: 25,600 pages of 4,096 bytes make 100 MB. A
// failed read counts as 0, which leaves extraBytes as the whole cap.
size_t AddressSpaceNow() {
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

bool AddressCapUnavailable() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

namespace {

void CapAddressSpace(size_t extraBytes) {
    if (!AddressCapUnavailable()) {
        const rlim_t cap = AddressSpaceNow() + extraBytes;
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace

int RunCappedStatus(const std::function<int()>& body, size_t extraBytes) {
    // Output still buffered at the fork would be copied into the child and could come out twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        CapAddressSpace(extraBytes);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CappedRun RunCapped(const std::function<ImportResult()>& import, size_t extraBytes) {
    CappedRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        CapAddressSpace(extraBytes);
        const ImportResult r = import();
        const int32_t status = static_cast<int32_t>(r.status);
        const uint64_t length = r.text.size();
        const bool ok = WriteAll(fds[1], &status, 4) && WriteAll(fds[1], &length, 8) &&
                        WriteAll(fds[1], r.text.data(), r.text.size());
        ::_exit(ok ? 0 : 3);
    }
    ::close(fds[1]);
    // Read to the end before waiting: a text larger than the pipe holds blocks the child's write
    // until the parent drains it.
    std::string bytes;
    char chunk[65536];
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < 12) return run;
    int32_t code;
    uint64_t length;
    bytes.copy(reinterpret_cast<char*>(&code), 4, 0);
    bytes.copy(reinterpret_cast<char*>(&length), 8, 4);
    // The two header fields take 12 bytes, so a text of 2 bytes must arrive as 14.
    if (bytes.size() != 12 + length) return run;
    run.finished = true;
    run.result.status = static_cast<ImportStatus>(code);
    run.result.text = bytes.substr(12);
    return run;
}
