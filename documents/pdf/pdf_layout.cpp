#include "documents/pdf/pdf_layout.h"

#include <algorithm>
#include <map>
#include <set>

#include "documents/pdf/pdf_line_text.h"

namespace {

using Run = PdfLayout::Run;

// A gap between words wider than this many line heights parts columns (word spaces, even
// stretched in justified text, stay well below it).
constexpr double kColumnGap = 1.5;
// Lines further apart than this many line heights (baseline to baseline) are not of one block.
constexpr double kLineStep = 1.7;
// The bands at the top and bottom of a page where running headers and footers stand.
constexpr double kMarginBand = 0.12;
// Past this many blocks on a page (a table of numbers, say) they are simply read top down.
constexpr size_t kMostBlocksOrdered = 250;

bool OverlapsX(const Run& a, const Run& b) {
    return a.x0 < b.x1 && b.x0 < a.x1;
}

bool SameLine(const Run& a, const Run& b) {
    const double overlap = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return overlap >= 0.5 * std::min(a.Height(), b.Height());
}

void Join(Run& run, const Run& next, bool space) {
    if (space && !run.text.empty()) run.text += ' ';
    run.text += next.text;
    run.x0 = std::min(run.x0, next.x0);
    run.x1 = std::max(run.x1, next.x1);
    run.y0 = std::min(run.y0, next.y0);
    run.y1 = std::max(run.y1, next.y1);
}

struct Block {
    std::vector<Run> lines;
    Run box;
};

// Blocks of lines one below the other, a line's step apart and of one size.
std::vector<Block> Blocks(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    std::vector<Block> blocks;
    for (const Run& run : runs) {
        int found = -1;
        int candidates = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Run& last = blocks[i].lines.back();
            const double h = std::max(last.Height(), run.Height());
            const double step = run.y1 - last.y1;
            const double ratio = run.Height() / std::max(0.01, last.Height());
            if (step > 0.5 * h && step <= kLineStep * h && ratio > 0.77 && ratio < 1.3 &&
                OverlapsX(run, last)) {
                found = static_cast<int>(i);
                ++candidates;
            }
        }
        // A line under two blocks (a title over two columns) starts one of its own.
        if (candidates == 1) {
            Block& b = blocks[static_cast<size_t>(found)];
            b.lines.push_back(run);
            Join(b.box, run, false);
            continue;
        }
        Block b;
        b.lines.push_back(run);
        b.box = run;
        b.box.text.clear();
        blocks.push_back(std::move(b));
    }
    return blocks;
}

// Reading order: a block goes before one below it that it overlaps across, and before one to
// its right unless something across both stands between them (columns under a title, then
// columns under a figure).
std::vector<size_t> ReadingOrder(const std::vector<Block>& blocks) {
    const size_t n = blocks.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    auto topDown = [&](size_t a, size_t b) {
        const Run& p = blocks[a].box;
        const Run& q = blocks[b].box;
        return p.y0 != q.y0 ? p.y0 < q.y0 : p.x0 < q.x0;
    };
    std::sort(order.begin(), order.end(), topDown);
    if (n > kMostBlocksOrdered) return order;
    auto before = [&](size_t a, size_t b) {
        const Run& p = blocks[a].box;
        const Run& q = blocks[b].box;
        if (OverlapsX(p, q)) return p.y0 < q.y0;
        if (p.x1 > q.x0) return false;
        const double top = std::min(p.y1, q.y1), bottom = std::max(p.y0, q.y0);
        for (size_t c = 0; c < n; ++c) {
            const Run& r = blocks[c].box;
            if (c == a || c == b || !OverlapsX(r, p) || !OverlapsX(r, q)) continue;
            if (r.y0 >= top && r.y1 <= bottom) return false;
        }
        return true;
    };
    std::vector<std::vector<bool>> precedes(n, std::vector<bool>(n, false));
    std::vector<int> waiting(n, 0);  // blocks still to be read before each one
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (a != b && before(a, b)) {
                precedes[a][b] = true;
                ++waiting[b];
            }
    // Of the blocks nothing unread must precede, the topmost is read next.
    std::vector<size_t> result;
    std::vector<bool> done(n, false);
    for (size_t k = 0; k < n; ++k) {
        size_t pick = n;
        for (size_t i : order)
            if (!done[i] && waiting[i] == 0) {
                pick = i;
                break;
            }
        if (pick == n)  // crossed rules: the topmost left goes first
            for (size_t i : order)
                if (!done[i]) {
                    pick = i;
                    break;
                }
        done[pick] = true;
        result.push_back(pick);
        for (size_t b = 0; b < n; ++b)
            if (precedes[pick][b]) --waiting[b];
    }
    return result;
}

}  // namespace

void PdfLayout::AddPage(double height, const std::vector<PdfWord>& words) {
    // Words in the file's order make runs while they go on along one line.
    std::vector<Run> runs;
    bool space = false;
    for (const PdfWord& w : words) {
        if (w.text.empty()) continue;
        Run word{w.x0, w.y0, w.x1, w.y1, w.text};
        if (!runs.empty()) {
            Run& run = runs.back();
            const double h = std::min(run.Height(), word.Height());
            const double gap = word.x0 - run.x1;
            if (SameLine(run, word) && gap > -0.5 * h && gap <= kColumnGap * h) {
                Join(run, word, space || gap > 0.15 * h);
                space = w.space_after;
                continue;
            }
        }
        runs.push_back(std::move(word));
        space = w.space_after;
    }
    // Pieces of one line given apart are put together, left to right.
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    std::vector<Run> merged;
    for (Run& run : runs) {
        bool joined = false;
        for (auto it = merged.rbegin(); it != merged.rend() && it->y1 > run.y0; ++it) {
            const double h = std::min(it->Height(), run.Height());
            const double gap = run.x0 - it->x1;
            if (SameLine(*it, run) && gap >= -0.5 * h && gap <= kColumnGap * h) {
                Join(*it, run, true);
                joined = true;
                break;
            }
        }
        if (!joined) merged.push_back(std::move(run));
    }
    Page page;
    page.height = height;
    for (Run& run : merged) {
        run.text = Trimmed(run.text);
        if (run.text.empty()) continue;
        size_ += run.text.size() + 1;
        page.runs.push_back(std::move(run));
    }
    pages_.push_back(std::move(page));
}

std::string PdfLayout::PageText(const Page& page) const {
    std::vector<Block> blocks = Blocks(page.runs);
    std::string text;
    std::string paragraph;
    auto endParagraph = [&] {
        if (paragraph.empty()) return;
        if (!text.empty()) text += "\n\n";
        text += paragraph;
        paragraph.clear();
    };
    for (size_t index : ReadingOrder(blocks)) {
        const Block& block = blocks[index];
        const double left = block.box.x0;
        for (size_t i = 0; i < block.lines.size(); ++i) {
            const Run& line = block.lines[i];
            if (i == 0) {
                // A paragraph cut by the end of a column goes on at the top of the next.
                if (paragraph.empty() || EndsClosed(paragraph) || !StartsLowercase(line.text))
                    endParagraph();
            } else if (StartsListItem(line.text)) {
                paragraph += '\n';
                paragraph += line.text;
                continue;
            } else if (line.x0 > left + line.Height()) {
                endParagraph();  // an indented first line
            }
            AppendLine(paragraph, line.text);
        }
    }
    endParagraph();
    return text;
}

std::string PdfLayout::Finish() {
    // Lines in the top and bottom bands that come back on other pages (numbers aside) are
    // running headers and footers; a bare page number there goes too.
    std::map<std::string, std::set<size_t>> seen;
    auto inMargin = [](const Page& page, const Run& run) {
        return run.y1 <= kMarginBand * page.height || run.y0 >= (1 - kMarginBand) * page.height;
    };
    for (size_t p = 0; p < pages_.size(); ++p)
        for (const Run& run : pages_[p].runs)
            if (inMargin(pages_[p], run)) seen[MarginKey(run.text)].insert(p);
    std::string text;
    for (Page& page : pages_) {
        std::vector<Run> body;
        for (Run& run : page.runs)
            if (!inMargin(page, run) ||
                (!IsPageNumber(run.text) && seen[MarginKey(run.text)].size() < 2))
                body.push_back(std::move(run));
        page.runs = std::move(body);
        const std::string part = PageText(page);
        if (part.empty()) continue;
        if (text.empty()) {
            text = part;
            continue;
        }
        // A sentence that runs over the page break is one paragraph.
        if (!EndsClosed(text) && StartsLowercase(part)) {
            AppendLine(text, part);
        } else {
            text += "\n\n";
            text += part;
        }
    }
    pages_.clear();
    size_ = 0;
    if (!text.empty()) text += '\n';
    return text;
}
