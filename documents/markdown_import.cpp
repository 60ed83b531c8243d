/*
 * Parses Markdown with cmark and turns the iterator's events into plain text. Containers such as
 * paragraphs and lists are reported on entry and on exit, leaves such as text and code only on
 * entry, and Visit depends on this to place breaks around content and add each literal once.
 */
#include <cmark.h>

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

void Visit(cmark_node* node, cmark_event_type event, TextBuilder& out) {
    const bool enter = event == CMARK_EVENT_ENTER;
    const char* literal = cmark_node_get_literal(node);
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            if (literal) out.Literal(literal);
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            // Both kinds of break end the line, so a wrapped paragraph keeps the line ends of its
            // source.
            out.LineBreak();
            break;
        case CMARK_NODE_CODE_BLOCK:
            // A code block is a leaf with a single event, so both of its breaks are made here.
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
            // In a tight list the item has already broken the line on entry, so the paragraph adds
            // only a line break at its end.
            if (!enter) InTightList(node) ? out.LineBreak() : out.ParagraphBreak();
            break;
        case CMARK_NODE_HEADING:
        case CMARK_NODE_BLOCK_QUOTE:
        case CMARK_NODE_LIST:
        case CMARK_NODE_THEMATIC_BREAK:
            // Runs on entry and exit for the containers, but once for a thematic break, which is a
            // leaf.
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
    cmark_node* document = cmark_parse_document(utf8.data(), utf8.size(), CMARK_OPT_DEFAULT);
    ImportResult result;
    if (!document) {
        result.status = ImportStatus::Damaged;
        return result;
    }
    TextBuilder out;
    cmark_iter* iter = cmark_iter_new(document);
    cmark_event_type event;
    // The iterator has to advance before its node is fetched, as the node belongs to the latest
    // event.
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE)
        Visit(cmark_iter_get_node(iter), event, out);
    // The iterator goes before the tree it walks.
    cmark_iter_free(iter);
    cmark_node_free(document);
    result.text = out.Finish();
    return result;
}
