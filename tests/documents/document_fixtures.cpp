/*
 * Builds PDF, EPUB, ODT and DOCX files on disk for the import tests. The PDFs are drawn with
 * cairo; the other formats wrap the caller's body markup in the XML their package needs and hand
 * the members to WriteZip. Bodies go in unescaped, so a test can pass broken markup on purpose. A
 * failed ASSERT returns only from the helper it is in, so the calling test runs on with the
 * failure recorded.
 */
#include "tests/documents/document_fixtures.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "tests/support/temp_dir.h"

// The page is A4 in points. Baselines start 72 points (an inch) from the top and step by 20, so
// the third line of a page sits at y = 112.
void WritePdf(const std::string& path, const std::vector<std::vector<std::string>>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 14);
    for (const auto& lines : pages) {
        double y = 72;
        for (const std::string& line : lines) {
            cairo_move_to(cr, 72, y);
            cairo_show_text(cr, line.c_str());
            y += 20;
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is read after it to catch write
    // errors too, and before the surface is released.
    cairo_surface_finish(surface);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// Text is drawn in the order given, whatever its coordinates, so a test can make the drawing order
// differ from the order seen on the page.
void WritePlacedPdf(const std::string& path, const std::vector<std::vector<PdfLine>>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const auto& lines : pages) {
        for (const PdfLine& line : lines) {
            // The size stays set in the cairo context, so each line sets its own rather than
            // inherit the previous one.
            cairo_set_font_size(cr, line.size);
            cairo_move_to(cr, line.x, line.y);
            cairo_show_text(cr, line.text.c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& members,
              const std::string& password) {
    int error = 0;
    // Truncating drops the members of an archive already at this path, so a test may write the
    // same file name again and again.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << "zip error " << error;
    for (const auto& [name, bytes] : members) {
        // libzip reads the buffers at zip_close: they must outlive this loop.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_NE(src, nullptr);
        // Without the overwrite flag libzip refuses a name already in the archive, so a duplicate
        // member fails here.
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(z);
        // The EPUB and ODT mimetype member comes first and unpacked.
        if (name == "mimetype") zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // Encryption is set member by member and covers contents only: the names can still be
        // listed without the password.
        if (!password.empty()) {
            ASSERT_EQ(
                zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, password.c_str()),
                0)
                << zip_strerror(z);
        }
    }
    // Compression and writing happen here, so a path that cannot be written may show up only now.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

void WriteEpub(const std::string& path, const std::vector<std::string>& chapterBodies,
               const std::vector<std::pair<std::string, std::string>>& extra) {
    std::string manifest, spine;
    std::vector<std::pair<std::string, std::string>> members = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
         "<rootfile full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"}};
    // The manifest lists the chapters backwards, c2 before c1 for two, so only a reader that
    // follows the spine gets them in order. Counting down this way also ends at once for an empty
    // list, where an unsigned i >= 0 test would never end.
    for (size_t i = chapterBodies.size(); i-- > 0;) {
        const std::string id = "c" + std::to_string(i + 1);
        // Names with a space are written escaped in the package, as EPUB tools do.
        manifest += "<item id=\"" + id + "\" href=\"text/chapter%20" + std::to_string(i + 1) +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    }
    for (size_t i = 0; i < chapterBodies.size(); ++i) {
        spine += "<itemref idref=\"c" + std::to_string(i + 1) + "\"/>";
        // The member name has a real space where the manifest has %20, and the href is relative to
        // OEBPS: a reader must unescape and join both to find the chapter.
        members.push_back(
            {"OEBPS/text/chapter " + std::to_string(i + 1) + ".xhtml",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n<html "
             "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter</title></head><body>" +
                 chapterBodies[i] + "</body></html>"});
    }
    members.push_back(
        {"OEBPS/content.opf",
         "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
         "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title>Test</dc:title></metadata><manifest>" +
             manifest + "</manifest><spine>" + spine + "</spine></package>"});
    // Extra members can add files but not replace the ones above, since WriteZip fails on a
    // repeated name.
    for (const auto& m : extra) members.push_back(m);
    WriteZip(path, members);
}

// The body may use the office, text and table prefixes, the only ones declared. manifestExtra
// lands inside the file entry of content.xml, where ODF puts its encryption data; the member
// itself stays plain, as no password is passed on.
void WriteOdt(const std::string& path, const std::string& bodyXml,
              const std::string& manifestExtra) {
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\">"
        "<office:body><office:text>" +
        bodyXml + "</office:text></office:body></office:document-content>";
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\">" +
        manifestExtra + "</manifest:file-entry></manifest:manifest>";
    WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                    {"content.xml", content},
                    {"META-INF/manifest.xml", manifest}});
}

void WriteDocx(const std::string& path, const std::string& bodyXml) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>" +
        bodyXml + "</w:body></w:document>";
    // These two parts are the whole package. There is no relationships part, so the main document
    // can be found only by its usual path or its content type.
    WriteZip(path,
             {{"[Content_Types].xml",
               "<?xml version=\"1.0\"?><Types "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
              {"word/document.xml", document}});
}
