/*
 * Passes a PDF's path to a function looked up by name in a separate module and returns what that
 * function writes into the result.
 */
#include "documents/importers.h"
#include "platform/program_module.h"

using PdfImporter = void (*)(const std::string& path, const ImportProgress& progress,
                             ImportResult* result);

ImportResult ImportPdf(const std::string& path, const ImportProgress& progress) {
    // Poppler is loaded with the first PDF, not with the program.
    static const PdfImporter import = [] {
        std::string error;
        return reinterpret_cast<PdfImporter>(
            ProgramModuleFunction("parlance_pdf", "ParlanceImportPdf", &error));
    }();
    ImportResult result;
    // The lookup runs once per process, so a failed one stays null and later calls report
    // Unreadable too.
    if (!import) {
        result.status = ImportStatus::Unreadable;
        return result;
    }
    import(path, progress, &result);
    return result;
}
