// parlance-import KIND PATH MEMORY_BYTES CPU_SECONDS: reads one document under the given limits
// and reports its progress and text on descriptor 3 (documents/import_protocol.h). The program
// runs it for every document, so that no document can take the program down with it.

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "documents/document_import.h"
#include "documents/import_protocol.h"
#include "documents/text_file.h"

namespace {

bool WriteAll(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(import_protocol::kReportFd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Lowers a limit, never raises one the program was started under.
void Lower(int resource, rlim_t soft, rlim_t hard) {
    rlimit now{};
    if (::getrlimit(resource, &now) != 0) return;
    if (now.rlim_max != RLIM_INFINITY && hard > now.rlim_max) hard = now.rlim_max;
    if (soft > hard) soft = hard;
    if (now.rlim_cur != RLIM_INFINITY && soft > now.rlim_cur) soft = now.rlim_cur;
    const rlimit want{soft, hard};
    ::setrlimit(resource, &want);
}

bool Report(ImportStatus status, const std::string& text) {
    const char tag = import_protocol::kResult;
    const int32_t code = static_cast<int32_t>(status);
    const uint64_t length = text.size();
    return WriteAll(&tag, 1) && WriteAll(&code, 4) && WriteAll(&length, 8) &&
           WriteAll(text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const int kind = std::atoi(argv[1]);
    const rlim_t memory = std::strtoull(argv[3], nullptr, 10);
    const rlim_t cpu = std::strtoull(argv[4], nullptr, 10);
    if (kind < 0 || kind > static_cast<int>(DocumentKind::Markdown) || memory == 0 || cpu == 0)
        return 2;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers reserve terabytes of shadow address space up front: their builds read
    // documents without this cap.
    Lower(RLIMIT_AS, memory, memory);
#endif
    Lower(RLIMIT_CPU, cpu, cpu + 1);
    // The thread that started this waits for it to the end; if the program dies meanwhile,
    // this has no one to read for.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 1;
    // A crafted document's crash is expected here; it leaves no core file behind.
    Lower(RLIMIT_CORE, 0, 0);

    ImportOptions options;
    options.decode = DecodeTextBytes;
    options.progress = [](int done, int total) {
        const char tag = import_protocol::kProgress;
        const int32_t d = done, t = total;
        return WriteAll(&tag, 1) && WriteAll(&d, 4) && WriteAll(&t, 4);
    };
    ImportResult result;
    try {
        result = ImportDocument(argv[2], static_cast<DocumentKind>(kind), options);
    } catch (const std::bad_alloc&) {
        result = ImportResult();
        result.status = ImportStatus::OutOfMemory;
    }
    if (result.status != ImportStatus::Ok) result.text.clear();
    return Report(result.status, result.text) ? 0 : 1;
}
