// Any bytes read as a web page and as Markdown, decoded as the editor decodes text files: the
// reader always answers, with valid UTF-8 laid out as lines (no empty line at the top, a line
// feed at the end; preformatted blocks keep their empty lines), the same for the same bytes,
// and never much longer than the page. Deep nesting and parse errors by the thousand cost
// neither the stack nor memory.
#include <cstdint>
#include <string>

#include "documents/document_import.h"
#include "platform/utf8.h"
#include "tests/fuzz/fuzz_support.h"
#include "documents/text_file.h"

namespace {

void CheckText(const std::string& page, const ImportResult& r) {
    FUZZ_CHECK(r.status == ImportStatus::Ok);
    const std::string& t = r.text;
    FUZZ_CHECK(IsValidUtf8(t));
    FUZZ_CHECK(t.empty() || t.back() == '\n');
    FUZZ_CHECK(t.empty() || t.front() != '\n');
    FUZZ_CHECK(t.find('\r') == std::string::npos);
    // An entity or a replaced byte grows at most to the three bytes of its character.
    FUZZ_CHECK(t.size() <= 3 * page.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ImportOptions options;
    options.decode = DecodeTextBytes;
    for (const DocumentKind kind : {DocumentKind::Html, DocumentKind::Markdown}) {
        const ImportResult first = ImportDocumentBytes(bytes, kind, options);
        CheckText(DecodeTextBytes(bytes), first);
        FUZZ_CHECK(ImportDocumentBytes(bytes, kind, options).text == first.text);
    }
    return 0;
}
