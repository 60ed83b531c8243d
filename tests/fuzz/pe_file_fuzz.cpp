// PE.xml as anyone may have left it: the loader reads any bytes, what a save writes of the
// pairs read loads again as the same list after one round (characters XML cannot carry and
// whitespace-only words are dropped by the first), and a file that did not load is never
// rewritten.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pronunciation/pe_file.h"
#include "pronunciation/pronunciation_store.h"
#include "settings/atomic_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool SamePairs(const std::vector<WordPair>& a, const std::vector<WordPair>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].find != b[i].find || a[i].replace != b[i].replace) return false;
    return true;
}

std::vector<WordPair> RoundTrip(const PeFileHead& head, const std::vector<WordPair>& pairs) {
    const std::string bytes = WritePeFile(head, pairs.data(), static_cast<int>(pairs.size()));
    std::vector<WordPair> read;
    FUZZ_CHECK(ReadPeFile(bytes, read));
    FUZZ_CHECK(read.size() == pairs.size());
    PeFileHead again;
    FUZZ_CHECK(ReadPeFileHead(bytes, again));
    FUZZ_CHECK(again.rootName == head.rootName);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<WordPair> pairs;
    PeFileHead head;
    const bool read = ReadPeFile(bytes, pairs);
    const bool headRead = ReadPeFileHead(bytes, head);
    FUZZ_CHECK(read == headRead);
    if (!read) {
        FUZZ_CHECK(pairs.empty());
        // A file that did not load is never rewritten, opened and closed or edited: the edits go
        // to a new file beside it.
        const std::string path = FuzzScratchFolder() + "/PE.xml";
        const std::string beside = FuzzScratchFolder() + "/PE.edited.xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) FuzzFail("cannot write the scratch file");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        const wxString file = wxString::FromUTF8(path);
        LoadWordXml(file);
        FUZZ_CHECK(SaveWordXml(file).kind == PeSaveOutcome::Kind::LeftAlone);
        ModifyWordPE(-1, "edited", "kept");
        const PeSaveOutcome edited = SaveWordXml(file);
        FUZZ_CHECK(edited.kind == PeSaveOutcome::Kind::KeptBeside && edited.keptPath == beside);
        std::string after;
        FUZZ_CHECK(ReadWholeFile(path, after) && after == bytes);
        std::remove(beside.c_str());
        DeleteWordPE(WordReplaceLen - 1);
        return 0;
    }
    // A save of the list read keeps a file that loads; the second round changes nothing.
    const std::vector<WordPair> once = RoundTrip(head, pairs);
    const std::vector<WordPair> twice = RoundTrip(head, once);
    FUZZ_CHECK(SamePairs(once, twice));

    // The store's own entry points over the same bytes in a file.
    const std::string path = FuzzScratchFolder() + "/PE.xml";
    const wxString file = wxString::FromUTF8(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) FuzzFail("cannot write the scratch file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    LoadWordXml(file);
    FUZZ_CHECK(WordReplaceLen == static_cast<int>(pairs.size()));
    for (int i = 0; i < WordReplaceLen; ++i)
        FUZZ_CHECK(WordReplace[i].find == pairs[i].find &&
                   WordReplace[i].replace == pairs[i].replace);
    return 0;
}
