#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "documents/html_scanner.h"

class TextBuilder;

/// Reads an HTML page of any size into text a piece at a time, so that the parser's tree
/// (some thirty times the bytes it holds) is only ever built for one piece: each piece ends
/// before a tag at a place where the open elements can be opened again by their start tags
/// alone, and the next piece starts with those tags. The text is the text of the whole page
/// read at once; a piece the parser reads otherwise than expected (the scanner guessed its
/// open elements wrong) is not cut there but grows to the next such place.
class HtmlPieceReader {
  public:
    /// Pieces of at least `pieceBytes` (the last one and the first may be shorter).
    explicit HtmlPieceReader(TextBuilder& out, size_t pieceBytes = size_t(1) << 20);
    /// More of the page, UTF-8, cut anywhere.
    void Add(std::string_view utf8);
    /// After the last Add: reads what is left.
    void Finish();
    /// The pieces read so far.
    int Pieces() const { return pieces_; }

  private:
    void Cut(bool last);
    bool TryCut(size_t at);
    std::string Piece(size_t end) const;

    TextBuilder& out_;
    HtmlScanner scanner_;
    std::string buffer_;                // the page from the start of the current piece
    std::vector<std::string> context_;  // the elements open at its start
    bool first_ = true;
    size_t pieceBytes_;
    size_t want_;  // no cut before this offset in buffer_
    int pieces_ = 0;
};
