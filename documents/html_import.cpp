#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <expat.h>
#include <gumbo.h>

#include "documents/html_flow.h"
#include "documents/html_pieces.h"
#include "documents/html_text.h"
#include "documents/importers.h"
#include "documents/text_builder.h"
#include "documents/xml_reader.h"
#include "platform/utf8.h"

namespace {

// Gumbo writes a stray byte for some numeric references past U+10FFFF (&#xDCCCCCCC...;): each
// byte outside a well-formed sequence becomes U+FFFD, since the editor takes only UTF-8.
std::string_view WellFormed(std::string_view text, std::string& repaired) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = Utf8SequenceAt(bytes, text.size(), i);
        if (len == 0) break;
        i += len;
    }
    if (i == text.size()) return text;
    repaired.assign(text.substr(0, i));
    while (i < text.size()) {
        const size_t len = Utf8SequenceAt(bytes, text.size(), i);
        if (len == 0) {
            repaired += "\xEF\xBF\xBD";
            ++i;
        } else {
            repaired.append(text.substr(i, len));
            i += len;
        }
    }
    return repaired;
}

const GumboVector* ChildrenOf(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                                             : &node->v.element.children;
}

// One element whose children are being visited. Kept on a heap stack rather than the call
// stack: a page may nest elements hundreds of thousands deep.
struct Open {
    const GumboNode* node;
    Flow flow;
    bool pre;
    unsigned next;  // the child to visit next
};

// Elements of a piece that are open across its ends: opened by an earlier piece, they add
// nothing on entering; still open at its end, nothing on leaving.
struct AcrossPieces {
    std::unordered_set<const GumboNode*> entered, open;
};

// Adds what the text or element says on entering it; an element that holds text of its own
// goes on the stack.
void Enter(const GumboNode* node, bool pre, TextBuilder& out, std::vector<Open>& open,
           const AcrossPieces& across) {
    switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: {
            std::string repaired;
            const std::string_view text = WellFormed(node->v.text.text, repaired);
            if (pre)
                out.Literal(text);
            else
                out.Flow(text);
            return;
        }
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_TEMPLATE:
            return;
        case GUMBO_NODE_DOCUMENT:
            open.push_back({node, Flow::Inline, pre, 0});
            return;
        case GUMBO_NODE_ELEMENT:
            break;
    }
    const GumboTag tag = node->v.element.tag;
    const Flow flow = FlowOf(tag);
    if (flow == Flow::Skip) return;
    const bool pre_ = pre || tag == GUMBO_TAG_PRE;
    if (!across.entered.empty() && across.entered.count(node)) {
        open.push_back({node, flow, pre_, 0});
        return;
    }
    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) out.CellSeparator();
    if (flow == Flow::Paragraph) out.ParagraphBreak();
    if (flow == Flow::Line) out.LineBreak();
    open.push_back({node, flow, pre_, 0});
}

void Leave(Flow flow, TextBuilder& out) {
    if (flow == Flow::Paragraph) out.ParagraphBreak();
    if (flow == Flow::Line) out.LineBreak();
}

void Walk(const GumboNode* root, TextBuilder& out, const AcrossPieces& across) {
    std::vector<Open> open;
    Enter(root, false, out, open, across);
    while (!open.empty()) {
        Open& top = open.back();
        const GumboVector* children = ChildrenOf(top.node);
        if (top.next == children->length) {
            const Flow flow = top.flow;
            const bool stays = !across.open.empty() && across.open.count(top.node);
            open.pop_back();
            if (!stays) Leave(flow, out);
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[top.next++]);
        Enter(child, top.pre, out, open, across);  // may move `top`
    }
}

bool HasChildren(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT || node->type == GUMBO_NODE_ELEMENT ||
           node->type == GUMBO_NODE_TEMPLATE;
}

const GumboNode* ChildElement(const GumboNode* node, GumboTag tag, bool first) {
    const GumboVector* children = ChildrenOf(node);
    for (unsigned i = 0; i < children->length; ++i) {
        const auto* child =
            static_cast<const GumboNode*>(children->data[first ? i : children->length - 1 - i]);
        if (child->type == GUMBO_NODE_ELEMENT &&
            (tag == GUMBO_TAG_LAST || child->v.element.tag == tag))
            return child;
    }
    return nullptr;
}

bool Named(const GumboNode* node, const std::string& name) {
    if (node->type != GUMBO_NODE_ELEMENT) return false;
    const GumboElement& e = node->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) return name == gumbo_normalized_tagname(e.tag);
    GumboStringPiece original = e.original_tag;
    gumbo_tag_from_original_text(&original);
    if (original.length != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = original.data[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

// The open elements of the piece before, opened again at this one's start: the first element
// of the body, its first, and so on.
bool FindReopened(const GumboNode* body, const std::vector<std::string>& names,
                  AcrossPieces& across) {
    const GumboNode* node = body;
    for (const std::string& name : names) {
        node = node ? ChildElement(node, GUMBO_TAG_LAST, true) : nullptr;
        if (!node || !Named(node, name)) return false;
        across.entered.insert(node);
    }
    return true;
}

// The marker that ends the piece must be the last node of the tree, a comment where it was put,
// inside the body's open elements `names` (or after the body, none being open).
std::string NameOf(const GumboNode* element) {
    const GumboElement& e = element->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
    GumboStringPiece original = e.original_tag;
    gumbo_tag_from_original_text(&original);
    std::string name(original.data, original.length);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The marker that ends the piece must be the last node of the tree, a comment where it was put,
// inside the body (or after it, when the scanner saw nothing open). `names` is the scanner's
// guess of the elements open there, and becomes what the parser had open, when each of those
// can be opened again by its start tag.
bool FindOpenAtMarker(const GumboNode* document, const GumboNode* html, const GumboNode* body,
                      size_t markerAt, std::vector<std::string>& names, AcrossPieces& across) {
    const GumboNode* node = document;
    while (HasChildren(node) && ChildrenOf(node)->length > 0) {
        const GumboVector* children = ChildrenOf(node);
        node = static_cast<const GumboNode*>(children->data[children->length - 1]);
    }
    if (node->type != GUMBO_NODE_COMMENT || node->v.text.start_pos.offset != markerAt) return false;
    std::vector<const GumboNode*> chain;
    for (const GumboNode* up = node->parent; up && up != body && up != document; up = up->parent)
        chain.push_back(up);
    const GumboNode* top = chain.empty() ? node->parent : chain.back()->parent;
    if (top != body) {
        // After the body: only when it is over and nothing is open.
        return names.empty() && body &&
               ((chain.size() == 1 && chain[0] == html) ||
                (chain.empty() && node->parent == document));
    }
    std::vector<std::string> open;
    for (size_t i = chain.size(); i-- > 0;) {
        const GumboNode* element = chain[i];
        if (element->type != GUMBO_NODE_ELEMENT ||
            element->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
            return false;
        open.push_back(NameOf(element));
        if (!HtmlScanner::Reopenable(element->v.element.tag, open.back())) return false;
        across.open.insert(element);
    }
    names.swap(open);
    return true;
}

// Gumbo frees its tree recursively, one call per level: a page nested a few hundred thousand
// elements deep overflows the stack there. Every node is made a child of the document first, so
// that no node lies deeper than one level; each node still owns (and frees) its own vectors.
void Flatten(GumboNode* document, const GumboOptions& options) {
    std::vector<void*> nodes;
    std::vector<GumboNode*> pending{document};
    while (!pending.empty()) {
        GumboNode* node = pending.back();
        pending.pop_back();
        if (node != document) nodes.push_back(node);
        if (node->type != GUMBO_NODE_DOCUMENT && node->type != GUMBO_NODE_ELEMENT &&
            node->type != GUMBO_NODE_TEMPLATE)
            continue;
        GumboVector* children = const_cast<GumboVector*>(ChildrenOf(node));
        for (unsigned i = 0; i < children->length; ++i)
            pending.push_back(static_cast<GumboNode*>(children->data[i]));
        children->length = 0;
    }
    GumboVector& all = document->v.document.children;
    void** data = static_cast<void**>(
        options.allocator(options.userdata, std::max<size_t>(1, nodes.size()) * sizeof(void*)));
    std::copy(nodes.begin(), nodes.end(), data);
    options.deallocator(options.userdata, all.data);
    all.data = data;
    all.length = all.capacity = static_cast<unsigned>(nodes.size());
}

// An XHTML chapter read as it streams past: memory for the open elements only, where gumbo's
// tree of a chapter costs some thirty times its size. Two passes: the first only checks that
// the chapter is XML whose every entity is known, so that the second, which writes, cannot
// stop half-way.
class XhtmlReader {
  public:
    static bool WellFormed(const XhtmlSource& source) {
        XhtmlReader reader(nullptr);
        return reader.Parse(source);
    }
    static void Append(const XhtmlSource& source, TextBuilder& out) {
        XhtmlReader reader(&out);
        reader.Parse(source);
    }

  private:
    explicit XhtmlReader(TextBuilder* out) : out_(out) {}

    bool Parse(const XhtmlSource& source) {
        XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
        if (!parser) return false;
        parser_ = parser;
        XML_SetUserData(parser, this);
        if (out_) {
            XML_SetElementHandler(parser, OnStart, OnEnd);
            XML_SetCharacterDataHandler(parser, OnText);
        }
        // An entity of an unread DTD (&nbsp; of XHTML's) would be left out: gumbo knows it.
        XML_SetSkippedEntityHandler(parser, OnSkippedEntity);
        // Fed in pieces: expat copies what it is given, and a chapter may be 256 MB.
        bool ok = source([&](const char* data, size_t n) {
            while (n > 0) {
                const int piece = static_cast<int>(std::min<size_t>(n, 1 << 20));
                if (XML_Parse(parser, data, piece, 0) == XML_STATUS_ERROR || skipped_) return false;
                data += piece;
                n -= static_cast<size_t>(piece);
            }
            return true;
        });
        ok = ok && XML_Parse(parser, nullptr, 0, 1) != XML_STATUS_ERROR && !skipped_;
        XML_ParserFree(parser);
        return ok;
    }

    static void XMLCALL OnSkippedEntity(void* data, const XML_Char*, int) {
        auto* self = static_cast<XhtmlReader*>(data);
        self->skipped_ = true;
        XML_StopParser(self->parser_, XML_FALSE);
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
        auto* self = static_cast<XhtmlReader*>(data);
        if (self->skip_ > 0) {
            ++self->skip_;
            return;
        }
        const std::string local(LocalName(name));
        const GumboTag tag = gumbo_tag_enum(local.c_str());
        const Flow flow = FlowOf(tag);
        if (flow == Flow::Skip || tag == GUMBO_TAG_TEMPLATE) {
            self->skip_ = 1;
            return;
        }
        TextBuilder& out = *self->out_;
        if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) out.CellSeparator();
        if (flow == Flow::Paragraph) out.ParagraphBreak();
        if (flow == Flow::Line) out.LineBreak();
        const bool pre = tag == GUMBO_TAG_PRE || (!self->open_.empty() && self->open_.back().pre);
        self->open_.push_back({nullptr, flow, pre, 0});
        // As in HTML, a line feed straight after <pre> is not part of its text.
        self->preStart_ = tag == GUMBO_TAG_PRE;
    }

    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        auto* self = static_cast<XhtmlReader*>(data);
        self->preStart_ = false;
        if (self->skip_ > 0) {
            --self->skip_;
            return;
        }
        if (self->open_.empty()) return;
        const Flow flow = self->open_.back().flow;
        self->open_.pop_back();
        Leave(flow, *self->out_);
    }

    static void XMLCALL OnText(void* data, const XML_Char* s, int len) {
        auto* self = static_cast<XhtmlReader*>(data);
        if (self->skip_ > 0) return;
        std::string_view text(s, static_cast<size_t>(len));
        if (self->preStart_ && !text.empty() && text.front() == '\n') text.remove_prefix(1);
        self->preStart_ = false;
        if (!self->open_.empty() && self->open_.back().pre)
            self->out_->Literal(text);
        else
            self->out_->Flow(text);
    }

    TextBuilder* out_;
    XML_Parser parser_ = nullptr;
    std::vector<Open> open_;
    int skip_ = 0;  // depth inside an element whose text is left out
    bool skipped_ = false;
    bool preStart_ = false;
};

}  // namespace

bool AppendXhtmlText(const XhtmlSource& source, TextBuilder& out) {
    if (!XhtmlReader::WellFormed(source)) return false;
    XhtmlReader::Append(source, out);
    return true;
}

bool AppendHtmlPiece(std::string_view page, const std::vector<std::string>& reopened,
                     size_t markerAt, std::vector<std::string>* openAtMarker, TextBuilder& out) {
    // Gumbo keeps a copy of the open-element stack with every parse error it records, so a
    // page of many unclosed elements costs memory with the square of its depth. The text does
    // not need the errors.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* parsed = gumbo_parse_with_options(&options, page.data(), page.size());
    if (!parsed) return false;
    const GumboNode* html = parsed->root;
    const GumboNode* body = html ? ChildElement(html, GUMBO_TAG_BODY, true) : nullptr;
    AcrossPieces across;
    bool ok = true;
    if (!reopened.empty()) ok = body && FindReopened(body, reopened, across);
    if (ok && markerAt != std::string_view::npos)
        ok = openAtMarker &&
             FindOpenAtMarker(parsed->document, html, body, markerAt, *openAtMarker, across);
    if (ok) Walk(parsed->document, out, across);
    Flatten(parsed->document, options);
    gumbo_destroy_output(&options, parsed);
    return ok;
}

void AppendHtmlText(std::string_view utf8, TextBuilder& out) {
    HtmlPieceReader reader(out);
    reader.Add(utf8);
    reader.Finish();
}

ImportResult ImportHtml(const std::string& utf8) {
    TextBuilder out;
    AppendHtmlText(utf8, out);
    ImportResult result;
    result.text = out.Finish();
    return result;
}
