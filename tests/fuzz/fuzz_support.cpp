/*
 * Turns raw fuzz input into text and parts, keeps one scratch folder per process and aborts with a
 * message when a check fails.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::string MakeScratchFolder() {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(base) + "/parlance-fuzz.XXXXXX";
    if (!::mkdtemp(tmpl.data())) FuzzFail("cannot create a scratch folder");
    return tmpl;
}

}  // namespace

void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

const std::string& FuzzScratchFolder() {
    static const std::string folder = MakeScratchFolder();
    // Built after folder and so destroyed before it: the path still exists when the tree is
    // removed. The abort in FuzzFail skips this and leaves the folder behind.
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

wxString FuzzText(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid UTF-8, so empty text from non-empty bytes means
    // the conversion failed.
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

void FuzzSplit(const uint8_t* data, size_t size, std::string* parts, int count) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    for (int i = 0; i < count; ++i) {
        parts[i].clear();
        if (i == count - 1) {
            parts[i].assign(p, end);
            break;
        }
        const char* zero = p;
        while (zero < end && *zero != '\0') ++zero;
        parts[i].assign(p, zero);
        // Without a zero byte p moves to end and later parts come out empty: "a" split in three
        // gives "a", "", "".
        p = zero < end ? zero + 1 : end;
    }
}
