#pragma once

#include <string>

#include "documents/document_import.h"
#include "documents/text_limit.h"

// One function per kind; document_import.cpp chooses among them.
ImportResult ImportPdf(const std::string& path, const ImportProgress& progress);
ImportResult ImportEpub(const std::string& path, const ImportOptions& options);
ImportResult ImportOdt(const std::string& path, const ImportProgress& progress);
ImportResult ImportDocx(const std::string& path, const ImportProgress& progress);
/// `utf8` must already be decoded.
ImportResult ImportHtml(const std::string& utf8);
ImportResult ImportMarkdown(const std::string& utf8);
