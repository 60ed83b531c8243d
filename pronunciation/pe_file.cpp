/*
 * Reads and writes a list of word pairs kept as XML, with expat on the way in and hand-built text
 * on the way out. ReadPeFile and ReadPeFileHead both go through Parse, each with its own reader
 * struct whose static callbacks gather the pairs or the declaration and root tag. Pairs are
 * recognised by position, not by element name. The caller's output is replaced only after the
 * whole document has parsed. WritePeFile builds the document as code points and picks the encoding
 * from the head, so escaping need not know the encoding.
 */
#include "pronunciation/pe_file.h"

#include <climits>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include <expat.h>

#include "settings/xml_encoding.h"
#include "platform/utf8.h"

// PE.xml is read and written here directly rather than through the toolkit's document tree:
// building and printing a tree of 30,000 nodes costs seconds, a single pass over the bytes a
// few milliseconds, and the result is the same.

namespace {

bool IsWhitespaceOnly(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Runs expat over the whole document with the handlers of `self` installed by `setup`.
// `error` receives the parser's reason when it fails.
template <typename Reader, typename Setup>
bool Parse(const std::string& bytes, Reader& self, Setup setup, std::string* error = nullptr) {
    // XML_Parse takes its length as an int, so the size is checked before the cast below.
    if (bytes.empty() || bytes.size() >= static_cast<size_t>(INT_MAX)) {
        if (error) *error = bytes.empty() ? "the file is empty" : "the file is too large";
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    XML_SetUserData(parser, &self);
    AcceptSingleByteEncodings(parser);
    // The handlers must be set before XML_Parse, which gets the whole document as its last chunk
    // and makes every callback before it returns.
    setup(parser);
    const bool ok =
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    // The reason and the line number live in the parser, so they are read before it is freed.
    if (!ok && error)
        *error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return ok;
}

// Follows the nodes the document would have as a tree (element, comment, CDATA section, text
// that is not whitespace only) and keeps only what the list needs.
struct PairReader {
    // One pair for each child node of the root. A comment or loose text there adds a pair too,
    // with both words empty.
    std::vector<WordPair> pairs;
    // Characters since the last node boundary. Expat may deliver one run of text in several
    // pieces, so it is judged only in Flush.
    std::string text;
    bool inCdata = false;
    bool sawRoot = false;
    int depth = 0;           // elements open, the root included
    int entryChildren = 0;   // child nodes of the entry open at depth 2
    int wordSlot = 0;        // the element open at depth 3: 1 source, 2 replacement, 0 neither
    bool wordTaken = false;  // its first text child has been taken

    // A node whose parent is the element open at depth `depth`.
    void Node(bool isElement, bool isText) {
        // The depth decides what a node means. For an entry W0 holding FindWord with the text "a",
        // W0 arrives at depth 1 and adds a pair, FindWord at depth 2 gets slot 1, and "a" at depth
        // 3 goes into find. Deeper nodes are ignored.
        if (depth == 1) {
            pairs.emplace_back();
            entryChildren = 0;
        } else if (depth == 2) {
            ++entryChildren;
            // Children of every kind are counted, so a comment ahead of the first element makes
            // that element child 2, the replacement.
            wordSlot = isElement && entryChildren <= 2 ? entryChildren : 0;
            wordTaken = false;
        } else if (depth == 3 && isText && wordSlot != 0 && !wordTaken) {
            // Only the first text node counts: in "a", a comment, then "b", the word is "a".
            wxString word = wxString::FromUTF8(text.data(), text.size());
            if (wordSlot == 1)
                pairs.back().find = std::move(word);
            else
                pairs.back().replace = std::move(word);
            wordTaken = true;
        }
    }

    void Flush() {
        // Blank text between elements is indentation and makes no node, while blanks inside a
        // CDATA section do. A word of blanks outside CDATA is therefore read as empty.
        if (!text.empty() && depth >= 1 && (inCdata || !IsWhitespaceOnly(text))) Node(false, true);
        text.clear();
    }

    static void Start(void* self, const XML_Char*, const XML_Char**) {
        auto* r = static_cast<PairReader*>(self);
        // Pending text belongs to the element still open, so it is flushed before the depth
        // changes. The depth goes up only after Node, which expects the parent's depth.
        r->Flush();
        if (r->depth == 0)
            r->sawRoot = true;
        else
            r->Node(true, false);
        ++r->depth;
    }

    static void End(void* self, const XML_Char*) {
        auto* r = static_cast<PairReader*>(self);
        // Flushed at the old depth, or a word's text would be taken for a child of the entry.
        r->Flush();
        --r->depth;
    }

    static void Chars(void* self, const XML_Char* s, int len) {
        // The piece is not null-terminated; only `len` says where it ends.
        static_cast<PairReader*>(self)->text.append(s, static_cast<size_t>(len));
    }

    static void Comment(void* self, const XML_Char*) {
        auto* r = static_cast<PairReader*>(self);
        // A comment splits the text around it into two nodes, as in a tree. One outside the root
        // is no child of anything and is skipped.
        r->Flush();
        if (r->depth >= 1) r->Node(false, false);
    }

    static void CdataStart(void* self) {
        auto* r = static_cast<PairReader*>(self);
        // The text before the section is flushed while inCdata is still false, so that its blanks
        // are judged as ordinary text.
        r->Flush();
        r->inCdata = true;
    }

    static void CdataEnd(void* self) {
        auto* r = static_cast<PairReader*>(self);
        // Flushed before the flag is cleared, so that a section of blanks still counts as text.
        r->Flush();
        r->inCdata = false;
    }
};

// Keeps the XML declaration and the root's start tag. The parse still runs to the end, so a
// document broken further down is refused as well.
struct HeadReader {
    PeFileHead head;
    bool sawRoot = false;

    static void Start(void* self, const XML_Char* name, const XML_Char** attrs) {
        auto* r = static_cast<HeadReader*>(self);
        if (r->sawRoot) return;
        r->sawRoot = true;
        r->head.rootName = wxString::FromUTF8(name);
        // Expat lists names and values in turn and ends with a null pointer; the order of the
        // attributes is kept for writing.
        for (int i = 0; attrs[i]; i += 2)
            r->head.rootAttributes.emplace_back(wxString::FromUTF8(attrs[i]),
                                                wxString::FromUTF8(attrs[i + 1]));
    }

    static void Decl(void* self, const XML_Char* version, const XML_Char* encoding, int) {
        auto* r = static_cast<HeadReader*>(self);
        // A part the declaration leaves out comes as null, and the head then keeps its initial
        // value.
        if (version) r->head.version = wxString::FromUTF8(version);
        if (encoding) r->head.encoding = wxString::FromUTF8(encoding);
    }
};

// The characters XML 1.0 allows: tab, line feed and carriage return are the only control
// characters below 0x20, and surrogates, U+FFFE and U+FFFF are out.
bool AllowedInXml(char32_t v) {
    if (v < 0x20) return v == 0x9 || v == 0xA || v == 0xD;
    if (v >= 0xD800 && v <= 0xDFFF) return false;
    return v != 0xFFFE && v != 0xFFFF && v <= 0x10FFFF;
}

// The document is built as code points and encoded once at the end.
void Append(std::u32string& out, const char* ascii) {
    while (*ascii) out += static_cast<char32_t>(*ascii++);
}

void AppendNumber(std::u32string& out, int n) {
    Append(out, std::to_string(n).c_str());
}

// Markup escaped as the toolkit's writer does it, so the file reads the same either way.
void AppendEscaped(std::u32string& out, const wxString& text, bool attribute) {
    for (wxUniChar c : text) {
        const char32_t v = c.GetValue();
        switch (v) {
            case '<':
                Append(out, "&lt;");
                break;
            case '>':
                Append(out, "&gt;");
                break;
            case '&':
                Append(out, "&amp;");
                break;
            // A parser turns a bare carriage return into a line feed, so only a reference brings
            // it back, in text as well as in attributes.
            case '\r':
                Append(out, "&#xD;");
                break;
            case '"':
                // Attribute values are written between double quotes, so a quote would end them;
                // in text it is harmless.
                attribute ? Append(out, "&quot;") : out.push_back(v);
                break;
            case '\t':
                // A parser turns a bare tab or line feed in an attribute into a space; as a
                // reference it survives.
                attribute ? Append(out, "&#x9;") : out.push_back(v);
                break;
            case '\n':
                attribute ? Append(out, "&#xA;") : out.push_back(v);
                break;
            default:
                // Other characters are dropped: XML 1.0 forbids them even as references, and one
                // of them would make the file unreadable.
                if (AllowedInXml(v)) out.push_back(v);
        }
    }
}

// The line break and indentation stand outside the element; the reader does not trim, so blanks
// next to the word would become part of it.
void AppendWord(std::u32string& out, const char* name, const wxString& word) {
    Append(out, "\n      <");
    Append(out, name);
    out += '>';
    AppendEscaped(out, word, false);
    Append(out, "</");
    Append(out, name);
    out += '>';
}

// A single-byte encoding: characters it lacks become references.
std::string EncodeWithTable(const std::u32string& text, const int (&table)[256]) {
    std::unordered_map<char32_t, char> bytes;
    // Going down from 255 lets the lowest byte win where two bytes stand for the same character.
    // Negative entries have no character and are left out.
    for (int b = 255; b >= 0; --b)
        if (table[b] >= 0) bytes[static_cast<char32_t>(table[b])] = static_cast<char>(b);
    std::string out;
    out.reserve(text.size());
    char ref[16];
    for (char32_t v : text) {
        const auto found = bytes.find(v);
        if (found != bytes.end()) {
            out += found->second;
        } else {
            // U+20AC becomes "&#x20AC;". The longest reference, for U+10FFFF, takes 10 characters
            // and the terminator, which fits the buffer.
            std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(v));
            out += ref;
        }
    }
    return out;
}

std::string EncodeUtf16(const std::u32string& text, bool bigEndian, bool byteOrderMark) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>((u >> 8) & 0xFF);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (byteOrderMark) unit(0xFEFF);
    for (char32_t v : text) {
        // Above U+FFFF a character takes two units: for U+1F600 the offset is 0xF600, which gives
        // 0xD83D and 0xDE00.
        if (v >= 0x10000) {
            unit(0xD800 + ((v - 0x10000) >> 10));
            unit(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            unit(v);
        }
    }
    return out;
}

// Names cannot hold character references: a root or attribute name with a character the
// single-byte encoding lacks is only written whole in UTF-8.
bool NamesFit(const PeFileHead& head, const int (&table)[256]) {
    // Only names are checked. Attribute values and words can hold references, so they fit any
    // table.
    std::unordered_set<char32_t> known;
    for (int b = 0; b < 256; ++b)
        if (table[b] >= 0) known.insert(static_cast<char32_t>(table[b]));
    auto fits = [&](const wxString& name) {
        for (wxUniChar c : name)
            if (!known.count(static_cast<char32_t>(c.GetValue()))) return false;
        return true;
    };
    if (!fits(head.rootName)) return false;
    for (const auto& attribute : head.rootAttributes)
        if (!fits(attribute.first)) return false;
    return true;
}

}  // namespace

bool ReadPeFile(const std::string& bytes, std::vector<WordPair>& pairs, std::string* error) {
    PairReader reader;
    const bool ok = Parse(
        bytes, reader,
        [](XML_Parser p) {
            XML_SetElementHandler(p, &PairReader::Start, &PairReader::End);
            XML_SetCharacterDataHandler(p, &PairReader::Chars);
            XML_SetCommentHandler(p, &PairReader::Comment);
            XML_SetCdataSectionHandler(p, &PairReader::CdataStart, &PairReader::CdataEnd);
        },
        error);
    if (ok && !reader.sawRoot && error) *error = "it has no root element";
    if (!ok || !reader.sawRoot) return false;
    pairs = std::move(reader.pairs);
    return true;
}

bool ReadPeFileHead(const std::string& bytes, PeFileHead& head, std::string* error) {
    HeadReader reader;
    const bool ok = Parse(
        bytes, reader,
        [](XML_Parser p) {
            XML_SetStartElementHandler(p, &HeadReader::Start);
            XML_SetXmlDeclHandler(p, &HeadReader::Decl);
        },
        error);
    if (ok && !reader.sawRoot && error) *error = "it has no root element";
    if (!ok || !reader.sawRoot) return false;
    head = std::move(reader.head);
    return true;
}

// Returns the bytes and leaves saving them to the caller. `pairs` must point to at least `count`
// entries; with a count of 0 it is not looked at.
std::string WritePeFile(const PeFileHead& head, const WordPair* pairs, int count) {
    // The file's own encoding when it can be written; UTF-8, and said so, otherwise.
    enum class Form { Utf8, Utf16Marked, Utf16Le, Utf16Be, SingleByte } form = Form::Utf8;
    wxString encoding = head.encoding;
    const wxString upper = encoding.Upper();
    int table[256];
    // Names are compared in upper case, but the declaration keeps the head's own spelling.
    // NamesFit runs only once SingleByteTable has succeeded, and the table is used again only for
    // Form::SingleByte.
    if (upper == "UTF-8")
        form = Form::Utf8;
    else if (upper == "UTF-16")
        form = Form::Utf16Marked;
    else if (upper == "UTF-16LE")
        form = Form::Utf16Le;
    else if (upper == "UTF-16BE")
        form = Form::Utf16Be;
    else if (SingleByteTable(encoding.utf8_string(), table) && NamesFit(head, table))
        form = Form::SingleByte;
    else
        encoding = "UTF-8";

    std::u32string out;
    // A rough guess that saves regrowing; longer words simply make the string grow.
    out.reserve(static_cast<size_t>(count) * 80 + 200);
    Append(out, "<?xml version=\"");
    AppendEscaped(out, head.version, true);
    Append(out, "\" encoding=\"");
    AppendEscaped(out, encoding, true);
    Append(out, "\"?>\n<");
    AppendEscaped(out, head.rootName, false);
    for (const auto& attribute : head.rootAttributes) {
        out += ' ';
        AppendEscaped(out, attribute.first, false);
        Append(out, "=\"");
        AppendEscaped(out, attribute.second, true);
        out += '"';
    }
    // An empty list gives a self-closed root, which reads back as no pairs.
    if (count == 0) {
        Append(out, "/>\n");
    } else {
        out += '>';
        for (int i = 0; i < count; ++i) {
            // Entries are numbered from 0 in list order, W0, W1 and so on, so each has a name of
            // its own; ReadPeFile goes by their order alone.
            Append(out, "\n   <W");
            AppendNumber(out, i);
            out += '>';
            AppendWord(out, "FindWord", pairs[i].find);
            AppendWord(out, "ReplaceWord", pairs[i].replace);
            Append(out, "\n   </W");
            AppendNumber(out, i);
            out += '>';
        }
        Append(out, "\n</");
        AppendEscaped(out, head.rootName, false);
        Append(out, ">\n");
    }

    // Plain "UTF-16" leaves the byte order open, so it is written little-endian behind a byte
    // order mark; the LE and BE names state the order and go without one.
    switch (form) {
        case Form::Utf16Marked:
            return EncodeUtf16(out, false, true);
        case Form::Utf16Le:
            return EncodeUtf16(out, false, false);
        case Form::Utf16Be:
            return EncodeUtf16(out, true, false);
        case Form::SingleByte:
            return EncodeWithTable(out, table);
        case Form::Utf8:
            break;
    }
    return ToUtf8(out);
}
