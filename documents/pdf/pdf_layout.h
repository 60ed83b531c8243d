#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// A word as a PDF page places it: its box in points from the page's top left.
struct PdfWord {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text;  ///< UTF-8
    bool space_after = false;
};

/// Turns the words of a PDF's pages into the text as it is read: columns one after another,
/// the lines of a paragraph joined (a word hyphenated at a line end made whole), paragraphs
/// apart, list items on lines of their own, and running headers, footers and bare page
/// numbers left out.
class PdfLayout {
  public:
    /// The next page, its words in the order the file gives them.
    void AddPage(double height, const std::vector<PdfWord>& words);
    /// The text of every page added, with a line feed after its last line.
    std::string Finish();
    /// Bytes of text taken in so far.
    size_t Size() const { return size_; }

    /// A run of words on one line with no wide gap in it.
    struct Run {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::string text;
        double Height() const { return y1 - y0; }
    };

  private:
    struct Page {
        double height = 0;
        std::vector<Run> runs;
    };
    std::string PageText(const Page& page) const;

    std::vector<Page> pages_;
    size_t size_ = 0;
};
