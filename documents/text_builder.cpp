/*
 * Builds plain text from pieces while holding white space back. Space, LineBreak and
 * ParagraphBreak only note what is owed; Flow and Literal have Flush write it just before the next
 * visible characters, and an owed break outranks an owed space. Finish drops whatever is still
 * owed and leaves the builder empty.
 */
#include "documents/text_builder.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// Must run before text is appended. At the very start it only forgets what is owed, so the output
// never begins with a blank.
void TextBuilder::Flush() {
    if (text_.empty()) {
        pending_breaks_ = 0;
        pending_space_ = false;
        return;
    }
    if (pending_breaks_ > 0) {
        // Empty table cells and spaces at a line's end say nothing.
        while (!text_.empty() && (text_.back() == ' ' || text_.back() == '\t')) text_.pop_back();
        text_.append(static_cast<size_t>(pending_breaks_), '\n');
        pending_breaks_ = 0;
        pending_space_ = false;
    } else if (pending_space_) {
        if (text_.back() != '\n' && text_.back() != ' ' && text_.back() != '\t') text_ += ' ';
        pending_space_ = false;
    }
}

void TextBuilder::Flow(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        if (IsSpace(utf8[i])) {
            pending_space_ = true;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < utf8.size() && !IsSpace(utf8[end])) ++end;
        Flush();
        text_.append(utf8.substr(i, end - i));
        i = end;
    }
}

void TextBuilder::Literal(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t nl = utf8.find_first_of("\r\n", i);
        const size_t end = nl == std::string_view::npos ? utf8.size() : nl;
        if (end > i) {
            Flush();
            text_.append(utf8.substr(i, end - i));
        }
        if (nl == std::string_view::npos) break;
        // A line feed of the source always ends a line, an empty one included.
        Flush();
        if (!text_.empty()) text_ += '\n';
        i = nl + 1;
        if (utf8[nl] == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
    }
}

// The tab is written at once rather than owed, so empty cells still keep their columns; a row's
// first cell gets none.
void TextBuilder::CellSeparator() {
    if (pending_breaks_ > 0 || text_.empty() || text_.back() == '\n') return;
    pending_space_ = false;
    text_ += '\t';
}

void TextBuilder::Space() {
    pending_space_ = true;
}

void TextBuilder::LineBreak() {
    if (pending_breaks_ < 1 && !text_.empty() && text_.back() != '\n') pending_breaks_ = 1;
}

// Sets the count instead of adding to it, so repeated calls give one empty line: two feeds are
// owed after "a", one after "a\n", none after "a\n\n".
void TextBuilder::ParagraphBreak() {
    if (text_.empty()) return;
    // After a line that ended by a source line feed, one more makes the empty line.
    pending_breaks_ = text_.back() == '\n' ? 1 : 2;
    if (text_.size() >= 2 && text_[text_.size() - 1] == '\n' && text_[text_.size() - 2] == '\n')
        pending_breaks_ = 0;
}

std::string TextBuilder::Finish() {
    pending_breaks_ = 0;
    pending_space_ = false;
    while (!text_.empty() && (text_.back() == ' ' || text_.back() == '\t')) text_.pop_back();
    if (!text_.empty() && text_.back() != '\n') text_ += '\n';
    std::string out;
    out.swap(text_);
    return out;
}
