#pragma once

#include <string>
#include <string_view>

/// Gathers the text of a document as lines: runs of white space in flowing text become one
/// space, blocks end their line, and paragraphs and headings are kept apart by an empty line.
/// Breaks are only written once text follows them, so none pile up or trail.
class TextBuilder {
  public:
    /// Flowing text (markup languages): any run of white space is one space.
    void Flow(std::string_view utf8);
    /// Text whose spaces count (preformatted blocks, word-processor runs); line feeds in it
    /// end lines.
    void Literal(std::string_view utf8);
    /// A separator between table cells; nothing at the start of a line.
    void CellSeparator();
    /// A space, unless the line is empty or already ends in one.
    void Space();
    void LineBreak();
    void ParagraphBreak();
    /// The text with a line feed after its last line (empty when no text came).
    std::string Finish();
    size_t Size() const { return text_.size(); }

  private:
    void Flush();
    std::string text_;
    int pending_breaks_ = 0;  // 0, 1 (new line) or 2 (an empty line between)
    bool pending_space_ = false;
};
