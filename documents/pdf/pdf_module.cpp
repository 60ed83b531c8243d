#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#include <vector>
#include <mutex>

#include "documents/importers.h"
#include "documents/pdf/pdf_layout.h"
#include "platform/module_abi.h"

// Poppler and the libraries behind it (NSS, lcms, openjpeg ...) cost every start of the
// program their loading; this module is loaded when a PDF is first read.

namespace {

void Quiet(const std::string&, void*) {}

ImportResult ReadPdf(const std::string& path, const ImportProgress& progress);

}  // namespace

PARLANCE_MODULE_ABI_DEFINITION

extern "C" __attribute__((visibility("default"))) void ParlanceImportPdf(
    const std::string& path, const ImportProgress& progress, ImportResult* result) {
    *result = ReadPdf(path, progress);
}

namespace {

ImportResult ReadPdf(const std::string& path, const ImportProgress& progress) {
    // Poppler reports every damaged object on standard error; the user gets one message instead.
    static std::once_flag quiet;
    std::call_once(quiet, [] { poppler::set_debug_error_function(Quiet, nullptr); });

    ImportResult result;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) {
        result.status = ImportStatus::Damaged;
        return result;
    }
    if (doc->is_locked()) {
        result.status = ImportStatus::Encrypted;
        return result;
    }
    const int pages = doc->pages();
    PdfLayout layout;
    std::vector<PdfWord> words;
    for (int i = 0; i < pages; ++i) {
        if (progress && !progress(i, pages)) {
            result.status = ImportStatus::Cancelled;
            return result;
        }
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) continue;
        // Words with their places: the order of columns, headers and paragraphs is read from
        // the page, not from the order the file happens to draw them in.
        words.clear();
        for (const poppler::text_box& box : page->text_list()) {
            const poppler::rectf r = box.bbox();
            const poppler::byte_array utf8 = box.text().to_utf8();
            words.push_back({r.left(), r.top(), r.right(), r.bottom(),
                             std::string(utf8.begin(), utf8.end()), box.has_space_after()});
        }
        layout.AddPage(page->page_rect().height(), words);
        if (layout.Size() > kMaxDocumentText) {
            result.status = ImportStatus::TooLarge;
            return result;
        }
    }
    if (progress) progress(pages, pages);
    result.text = layout.Finish();
    return result;
}

}  // namespace
