#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <mutex>

#include "documents/html_text.h"
#include "documents/importers.h"
#include "documents/text_builder.h"

namespace {

// Items of a tight list keep their paragraphs on single lines.
bool InTightList(cmark_node* paragraph) {
    cmark_node* item = cmark_node_parent(paragraph);
    // Tightness belongs to the list, two levels above the paragraph; a paragraph outside an item
    // is never tight.
    if (!item || cmark_node_get_type(item) != CMARK_NODE_ITEM) return false;
    cmark_node* list = cmark_node_parent(item);
    return list && cmark_node_get_list_tight(list);
}

// The table extension's nodes have types that are only known at run time; their names are
// fixed.
bool IsA(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

void Visit(cmark_node* node, cmark_event_type event, TextBuilder& out) {
    const bool enter = event == CMARK_EVENT_ENTER;
    const char* literal = cmark_node_get_literal(node);
    // A table is read row by row, a cell at a time: its pipes and dashes are not words.
    if (IsA(node, "table")) {
        out.ParagraphBreak();
        return;
    }
    if (IsA(node, "table_header") || IsA(node, "table_row")) {
        out.LineBreak();
        return;
    }
    if (IsA(node, "table_cell")) {
        if (enter) out.CellSeparator();
        return;
    }
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            if (literal) out.Literal(literal);
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            out.LineBreak();
            break;
        case CMARK_NODE_CODE_BLOCK:
            out.ParagraphBreak();
            if (literal) out.Literal(literal);
            out.ParagraphBreak();
            break;
        case CMARK_NODE_HTML_BLOCK:
            // A block of HTML in the text still holds words; its tags are dropped.
            out.ParagraphBreak();
            if (literal) AppendHtmlText(literal, out);
            out.ParagraphBreak();
            break;
        case CMARK_NODE_PARAGRAPH:
            if (enter && !InTightList(node)) out.ParagraphBreak();
            if (!enter) InTightList(node) ? out.LineBreak() : out.ParagraphBreak();
            break;
        case CMARK_NODE_HEADING:
        case CMARK_NODE_BLOCK_QUOTE:
        case CMARK_NODE_LIST:
        case CMARK_NODE_THEMATIC_BREAK:
            out.ParagraphBreak();
            break;
        case CMARK_NODE_ITEM:
            out.LineBreak();
            break;
        default:  // inline markup (emphasis, links, images, raw HTML tags) adds no text
            break;
    }
}

}  // namespace

ImportResult ImportMarkdown(const std::string& utf8) {
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (cmark_syntax_extension* table = cmark_find_syntax_extension("table"))
        cmark_parser_attach_syntax_extension(parser, table);
    cmark_parser_feed(parser, utf8.data(), utf8.size());
    cmark_node* document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    ImportResult result;
    if (!document) {
        result.status = ImportStatus::Damaged;
        return result;
    }
    TextBuilder out;
    cmark_iter* iter = cmark_iter_new(document);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE)
        Visit(cmark_iter_get_node(iter), event, out);
    cmark_iter_free(iter);
    cmark_node_free(document);
    result.text = out.Finish();
    return result;
}
