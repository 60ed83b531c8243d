#pragma once

#include <functional>
#include <string>

/// The kinds of document Parlance reads. Text is everything the plain-text reader handles.
enum class DocumentKind { Text, Pdf, Epub, Html, Odt, Docx, Markdown };

/// The kind a file's name suggests (extension, any case); Text for anything unknown.
DocumentKind KindForExtension(const std::string& path);

/// The kind of a file by its content (PDF header, the archive's members, an HTML start), then
/// by its extension; Text when neither tells, or the file cannot be read.
DocumentKind DetectDocumentKind(const std::string& path);

/// Failed: the reader stopped without an answer (it crashed or passed its memory limit);
/// TimedOut: it passed its time limit; OutOfMemory: it said it would pass its memory limit.
enum class ImportStatus {
    Ok,
    Unreadable,
    Damaged,
    Encrypted,
    TooLarge,
    Cancelled,
    Failed,
    TimedOut,
    OutOfMemory
};

struct ImportResult {
    ImportStatus status = ImportStatus::Ok;
    std::string text;  ///< UTF-8 with line feeds, a line feed after the last line
};

/// Told the work done so far (`done` of `total` steps: pages, chapters); returns false to stop.
/// Called on the thread that imports.
using ImportProgress = std::function<bool(int done, int total)>;

/// Turns bytes of a markup file (HTML, Markdown) into UTF-8; empty keeps them as they are.
using TextDecoder = std::function<std::string(const std::string& bytes)>;

struct ImportOptions {
    ImportProgress progress;
    TextDecoder decode;
};

/// Extracts the readable text of a document of `kind` (not Text: plain text has its own
/// reader). `path` is spelt as the file system spells it.
ImportResult ImportDocument(const std::string& path, DocumentKind kind,
                            const ImportOptions& options = {});

/// The same for a document already in memory (HTML and Markdown only; others Unreadable).
ImportResult ImportDocumentBytes(const std::string& bytes, DocumentKind kind,
                                 const ImportOptions& options = {});

/// A one-line message for a failed import of the file named `name`.
std::string ImportFailureMessage(ImportStatus status, const std::string& name);

/// The Open dialog's filters: "All supported documents" first, one per kind, "Text File|*.txt"
/// and "All files". Each extension pattern matches any case.
std::string OpenDocumentWildcard();

/// The name Save suggests for an imported document: "Report.pdf" gives "Report.txt".
std::string SuggestedTextName(const std::string& documentPath);
