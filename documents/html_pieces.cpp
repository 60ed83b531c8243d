#include "documents/html_pieces.h"

#include <algorithm>

#include "documents/html_text.h"
#include "documents/text_builder.h"

namespace {

// Ends every piece but the last: where the parser puts it tells which elements it had open.
constexpr std::string_view kMarker = "<!--parlance piece end-->";

}  // namespace

HtmlPieceReader::HtmlPieceReader(TextBuilder& out, size_t pieceBytes)
    : out_(out), pieceBytes_(std::max<size_t>(pieceBytes, 1)), want_(pieceBytes_) {}

void HtmlPieceReader::Add(std::string_view utf8) {
    // Taken a piece's worth at a time, so that a page handed over whole is never copied whole.
    while (!utf8.empty()) {
        const size_t n = std::min(utf8.size(), pieceBytes_);
        buffer_.append(utf8.data(), n);
        utf8.remove_prefix(n);
        Cut(false);
    }
}

void HtmlPieceReader::Finish() {
    Cut(true);
    AppendHtmlPiece(Piece(buffer_.size()), first_ ? std::vector<std::string>() : context_,
                    std::string::npos, nullptr, out_);
    buffer_ = std::string();
    ++pieces_;
}

void HtmlPieceReader::Cut(bool last) {
    for (;;) {
        const size_t at = scanner_.NextCut(buffer_, last);
        if (at == HtmlScanner::npos) return;
        if (at >= want_ && at > 0) TryCut(at);
    }
}

std::string HtmlPieceReader::Piece(size_t end) const {
    std::string piece;
    size_t from = 0;
    if (!first_) {
        size_t reserve = scanner_.Doctype().size() + 8 + end;
        for (const std::string& name : context_) reserve += name.size() + 2;
        piece.reserve(reserve + kMarker.size());
        piece += scanner_.Doctype();
        for (const std::string& name : context_) piece += "<" + name + ">";
        // A void element: the parser is in the body, as it was, and takes no frameset.
        piece += "<wbr>";
    } else {
        piece.reserve(end + kMarker.size());
    }
    for (const HtmlScanner::Edit& edit : scanner_.Edits()) {
        if (edit.at >= end) break;
        piece.append(buffer_, from, edit.at - from);
        piece += edit.text;
        from = std::min(end, edit.at + edit.remove);
    }
    piece.append(buffer_, from, end - from);
    return piece;
}

bool HtmlPieceReader::TryCut(size_t at) {
    std::string piece = Piece(at);
    const size_t marker = piece.size();
    piece += kMarker;
    std::vector<std::string> open = scanner_.Open();
    if (!AppendHtmlPiece(piece, first_ ? std::vector<std::string>() : context_, marker, &open,
                         out_)) {
        // Not where the scanner thought: the piece grows, by its size again, before the next try.
        want_ = at + std::max(at, pieceBytes_);
        return false;
    }
    buffer_.erase(0, at);
    scanner_.Drop(at);
    // Where the scanner's guess was wrong (a misnested page), the parser's own answer holds.
    if (open != scanner_.Open()) scanner_.Reset(open);
    context_ = open;
    first_ = false;
    want_ = pieceBytes_;
    ++pieces_;
    return true;
}
