#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <gumbo.h>

/// A cheap pass over HTML ahead of the real parser: it knows tags and their quoted attributes,
/// comments, doctypes, CDATA and the raw text of scripts and styles, and keeps a close guess
/// of the open elements. It finds where a page may be cut into pieces that a parser can read
/// one at a time (see HtmlPieceReader), and keeps the page shallow, since each step of the
/// parser looks through its open elements: past kInlineDepth, elements that change nothing in
/// the text (spans, bold ...) are left out with their end tags; past kMaxDepth, any other new
/// element closes the innermost first, so that it becomes its sibling, not its child.
class HtmlScanner {
  public:
    static constexpr size_t kInlineDepth = 256;
    static constexpr size_t kMaxDepth = 512;
    static constexpr size_t npos = std::string::npos;

    /// A change to the page before the parser reads it: `remove` bytes at `at` left out, then
    /// `text` put in their place.
    struct Edit {
        size_t at;
        size_t remove;
        std::string text;
    };

    /// Scans `text` on from where the last call stopped; `last` when no more text follows.
    /// Returns the offset of the next '<' of a tag before which a piece could end (the open
    /// elements, Open(), being all of a kind that their start tags alone open again), or npos
    /// once the text is used up (or more of it is needed to go on).
    size_t NextCut(const std::string& text, bool last);
    /// The open elements where NextCut stopped, outermost first, html and body left out.
    std::vector<std::string> Open() const;
    /// The page's doctype, as written, once seen before any tag; it decides how a parser reads
    /// tables and paragraphs, so every piece is read under it.
    const std::string& Doctype() const { return doctype_; }
    /// The changes to the text so far, in the order of their offsets.
    const std::vector<Edit>& Edits() const { return edits_; }
    /// After the first `n` bytes of the text were taken away.
    void Drop(size_t n);
    /// Takes `open` (outermost first) for the elements open where NextCut stopped.
    void Reset(const std::vector<std::string>& open);
    /// Whether the start tag alone of an element, at the start of a piece, leaves the parser as
    /// the whole page had it there.
    static bool Reopenable(GumboTag tag, const std::string& name);

  private:
    enum class Mode { Data, TagName, Attributes, Comment, Bogus, Doctype, Cdata, Raw, Plain };
    enum class Attr { BeforeName, Name, AfterName, BeforeValue, Double, Single, Unquoted, Slash };

    bool CanCut() const;
    bool InForeign() const { return foreign_ > 0; }
    void EndTag(size_t gt);
    void StartTag(const std::string& name, bool selfClosing, size_t at, size_t gt);
    void EndElement(const std::string& name, size_t at, size_t gt);
    void Push(GumboTag tag, const std::string& name);
    void PopTo(size_t index);
    void Remove(size_t index);
    // The index of the innermost `tag` (`name` when unknown) open before one of `stops`, or
    // npos.
    size_t Find(GumboTag tag, const std::string& name, bool (*stops)(GumboTag)) const;

    Mode mode_ = Mode::Data;
    Attr attr_ = Attr::BeforeName;
    size_t pos_ = 0;
    size_t reported_ = npos;  // the '<' last given as a cut
    size_t start_ = 0;        // the '<' of the construct being read
    size_t search_ = 0;       // where a search for the construct's end goes on
    bool endTag_ = false;
    bool selfClosing_ = false;
    bool sawTag_ = false;
    bool noCuts_ = false;  // after plaintext or an overlong doctype
    std::string name_;
    std::string rawEnd_;
    struct Element {
        GumboTag tag;
        std::string name;
        bool reopenable;
    };
    std::vector<Element> open_;
    int foreign_ = 0;  // open svg and math elements
    int fixed_ = 0;    // open elements that cannot be opened again at a piece's start
    std::unordered_map<std::string, int> leftOut_;  // elements left out, by name, still open
    std::string doctype_;
    std::vector<Edit> edits_;
};
