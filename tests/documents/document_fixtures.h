#pragma once

#include <string>
#include <utility>
#include <vector>

/// Small documents made by the tests themselves.

/// A PDF with one page per entry; each page shows its lines from the top down.
void WritePdf(const std::string& path, const std::vector<std::vector<std::string>>& pages);

/// A line of text placed on a page: its left end and baseline in points from the top left.
struct PdfLine {
    double x = 72;
    double y = 72;
    std::string text;
    double size = 11;
};

/// A PDF (A4, 595 x 842 points) with one page per entry, each showing its lines where placed.
void WritePlacedPdf(const std::string& path, const std::vector<std::vector<PdfLine>>& pages);

/// A ZIP archive of the members in order, each stored or deflated; `password` encrypts them.
void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& members,
              const std::string& password = std::string());

/// An EPUB of XHTML chapters, listed in the spine in the order given (the manifest lists them
/// backwards, so spine order is what counts). Extra members are added as they are.
void WriteEpub(const std::string& path, const std::vector<std::string>& chapterBodies,
               const std::vector<std::pair<std::string, std::string>>& extra = {});

/// An ODT whose office:text holds `bodyXml` (text: and table: prefixes bound).
void WriteOdt(const std::string& path, const std::string& bodyXml,
              const std::string& manifestExtra = std::string());

/// A DOCX whose w:body holds `bodyXml` (w: prefix bound).
void WriteDocx(const std::string& path, const std::string& bodyXml);
