// Any bytes as an EPUB, ODT and DOCX file: each reader answers with a status (never a crash,
// however the archive, its XML or its member names are made), and text it gives is valid UTF-8
// laid out as lines (none empty at the top, a line feed at the end), the same for the same file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "documents/document_import.h"
#include "platform/utf8.h"
#include "tests/fuzz/fuzz_support.h"
#include "documents/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFolder() + "/document";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) FuzzFail("cannot write the scratch file");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const DocumentKind detected = DetectDocumentKind(path);
    FUZZ_CHECK(detected == DocumentKind::Text || detected == DocumentKind::Pdf ||
               detected == DocumentKind::Epub || detected == DocumentKind::Odt ||
               detected == DocumentKind::Docx || detected == DocumentKind::Html);
    ImportOptions options;
    options.decode = DecodeTextBytes;
    for (const DocumentKind kind : {DocumentKind::Epub, DocumentKind::Odt, DocumentKind::Docx}) {
        const ImportResult r = ImportDocument(path, kind, options);
        FUZZ_CHECK(r.status == ImportStatus::Ok || r.status == ImportStatus::Unreadable ||
                   r.status == ImportStatus::Damaged || r.status == ImportStatus::Encrypted ||
                   r.status == ImportStatus::TooLarge);
        if (r.status != ImportStatus::Ok) continue;
        const std::string& t = r.text;
        FUZZ_CHECK(IsValidUtf8(t));
        FUZZ_CHECK(t.empty() || t.back() == '\n');
        FUZZ_CHECK(t.empty() || t.front() != '\n');
        FUZZ_CHECK(ImportDocument(path, kind, options).text == t);
    }
    return 0;
}
