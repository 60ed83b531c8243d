// Any file opened as a document: decoding gives valid UTF-8 (valid input unchanged), line ends
// become single line feeds, a document written reads back as the same text, and an unedited
// UTF-8 file with line feeds saves back byte for byte.
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/atomic_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "documents/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = IsValidUtf8(bytes);
    // What the decoder passes on as UTF-8 the toolkit accepts as such (the editor is handed it).
    if (valid && !bytes.empty())
        FUZZ_CHECK(!wxString::FromUTF8(bytes.data(), bytes.size()).empty());
    const std::string decoded = DecodeTextBytes(bytes);
    FUZZ_CHECK(IsValidUtf8(decoded));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool unicodeMark =
        size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) ||
                      (size >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF));
    if (valid)
        FUZZ_CHECK(decoded == bytes);
    else if (!unicodeMark)
        // Each byte outside a UTF-8 sequence becomes one character of two or three bytes.
        FUZZ_CHECK(decoded.size() >= bytes.size());

    const std::string text = NormalizeLineEnds(decoded);
    FUZZ_CHECK(text.find('\r') == std::string::npos);
    FUZZ_CHECK(text.empty() == decoded.empty());
    FUZZ_CHECK(text.empty() || text.back() == '\n');
    FUZZ_CHECK(NormalizeLineEnds(text) == text);
    FUZZ_CHECK(IsValidUtf8(text));

    // Through a file, as Open and Save do.
    const std::string path = FuzzScratchFolder() + "/document.txt";
    const wxString file = wxString::FromUTF8(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) FuzzFail("cannot write the scratch file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string read = "unchanged";
    FUZZ_CHECK(ReadTextDocument(file, read) && read == text);
    FUZZ_CHECK(WriteTextDocument(file, text));
    std::string saved;
    FUZZ_CHECK(ReadWholeFile(path, saved) && saved == text);
    // An unedited UTF-8 file with line feeds comes back byte for byte.
    if (valid && bytes.find('\r') == std::string::npos && (bytes.empty() || bytes.back() == '\n'))
        FUZZ_CHECK(saved == bytes);
    return 0;
}
