/*
 * Parses HTML with Gumbo and walks the tree depth first, writing its text to a TextBuilder. FlowOf
 * sorts tags by how they break the text, and Walk acts on that before and after an element's
 * children. AppendHtmlText leaves the builder unfinished, so that the EPUB and Markdown importers
 * can add many pages or fragments to one text; ImportHtml wraps it for a single page.
 */
#include <gumbo.h>

#include "documents/html_text.h"
#include "documents/importers.h"
#include "documents/text_builder.h"

namespace {

// What an element does to the text around it: nothing, a line break or a paragraph break on both
// sides, or dropping out with everything inside it.
enum class Flow { Inline, Line, Paragraph, Skip };

Flow FlowOf(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_SELECT:
        case GUMBO_TAG_TEXTAREA:
            return Flow::Skip;
        case GUMBO_TAG_P:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_DETAILS:
        case GUMBO_TAG_FIELDSET:
            return Flow::Paragraph;
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_SUMMARY:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_LEGEND:
            return Flow::Line;
        default:
            // Unlisted and unknown tags keep their text. Table cells land here too, and Walk
            // separates them itself.
            return Flow::Inline;
    }
}

// The pre flag is passed by value, so it reaches all descendants of a pre element and lapses when
// the walk returns to its siblings.
void Walk(const GumboNode* node, TextBuilder& out, bool pre) {
    switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            if (pre)
                out.Literal(node->v.text.text);
            else
                out.Flow(node->v.text.text);
            return;
        case GUMBO_NODE_COMMENT:
            return;
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
    }
    const GumboVector* children = nullptr;
    Flow flow = Flow::Inline;
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    if (node->type == GUMBO_NODE_DOCUMENT) {
        // The document node has no tag and uses another member of the union, so v.element must not
        // be read for it.
        children = &node->v.document.children;
    } else {
        tag = node->v.element.tag;
        flow = FlowOf(tag);
        if (flow == Flow::Skip || node->type == GUMBO_NODE_TEMPLATE) return;
        children = &node->v.element.children;
        pre = pre || tag == GUMBO_TAG_PRE;
    }
    // Asked for before each cell, including the first of a row; no first-cell flag is kept here.
    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) out.CellSeparator();
    if (flow == Flow::Paragraph) out.ParagraphBreak();
    if (flow == Flow::Line) out.LineBreak();
    for (unsigned i = 0; i < children->length; ++i)
        Walk(static_cast<const GumboNode*>(children->data[i]), out, pre);
    // Breaking on both sides keeps loose text apart from the block: in "a<div>b</div>c" each
    // letter gets its own line.
    if (flow == Flow::Paragraph) out.ParagraphBreak();
    if (flow == Flow::Line) out.LineBreak();
}

}  // namespace

void AppendHtmlText(const std::string& utf8, TextBuilder& out) {
    GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
    // A failed parse adds nothing and isn't reported to the caller.
    if (!parsed) return;
    Walk(parsed->document, out, false);
    // Only after Walk, which reads strings owned by the tree, and with the same options, since
    // they hold the allocator.
    gumbo_destroy_output(&kGumboDefaultOptions, parsed);
}

ImportResult ImportHtml(const std::string& utf8) {
    TextBuilder out;
    AppendHtmlText(utf8, out);
    ImportResult result;
    result.text = out.Finish();
    return result;
}
