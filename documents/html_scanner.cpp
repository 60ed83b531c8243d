/*
 * Walks HTML text one construct at a time and keeps a stack of the elements a parser would have
 * open, so that it can tell where the page may be divided. NextCut is a state machine whose mode,
 * offsets and half-read tag name live in members, so a call can resume when the text has grown.
 * Each finished tag goes through EndTag to StartTag or EndElement, which update the stack and
 * record edits that keep it shallow. Push and Remove maintain the counters behind CanCut. When the
 * caller takes bytes off the front, Drop must follow, since all offsets count from the start of
 * the text.
 */
#include "documents/html_scanner.h"

#include <algorithm>
#include <cstring>

#include "documents/html_flow.h"

namespace {

// The whitespace of HTML tags: unlike std::isspace, it leaves out the vertical tab and does not
// depend on the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lowered, so `prefix` must be given in lower case. A text too short to hold the
// whole prefix does not match.
bool StartsNoCase(const std::string& text, size_t at, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < at + n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(text[at + i]) != prefix[i]) return false;
    return true;
}

using Tag = GumboTag;

// Elements without an end tag. StartTag never pushes them; on the stack they would stay open until
// some ancestor closed. `image` is listed because HTML parsers read it as `img`.
bool IsVoid(Tag t) {
    switch (t) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_BGSOUND:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMAGE:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// For these, EndElement takes out just the one element and leaves what was opened inside it on the
// stack.
bool IsFormatting(Tag t) {
    switch (t) {
        case GUMBO_TAG_A:
        case GUMBO_TAG_B:
        case GUMBO_TAG_BIG:
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_FONT:
        case GUMBO_TAG_I:
        case GUMBO_TAG_NOBR:
        case GUMBO_TAG_S:
        case GUMBO_TAG_SMALL:
        case GUMBO_TAG_STRIKE:
        case GUMBO_TAG_STRONG:
        case GUMBO_TAG_TT:
        case GUMBO_TAG_U:
            return true;
        default:
            return false;
    }
}

// Relies on H1 to H6 being consecutive in the GumboTag enum.
bool IsHeading(Tag t) {
    return t >= GUMBO_TAG_H1 && t <= GUMBO_TAG_H6;
}

// Start tags that close an open p first.
bool ClosesParagraph(Tag t) {
    switch (t) {
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_DETAILS:
        case GUMBO_TAG_DIR:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_HGROUP:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_LISTING:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_MENU:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_P:
        case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_SUMMARY:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_XMP:
            return true;
        default:
            return IsHeading(t);
    }
}

// Where a search for an open element to close stops.
bool ScopeStop(Tag t) {
    // A `</div>` inside a table cell, for example, must not close a div that surrounds the table:
    // the search meets the TD first and gives up.
    switch (t) {
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_SVG:
        case GUMBO_TAG_MATH:
            return true;
        default:
            return false;
    }
}
// Used when a block looks for a p to close: a p outside a button stays open when a block starts
// inside that button.
bool ButtonScopeStop(Tag t) {
    return ScopeStop(t) || t == GUMBO_TAG_BUTTON;
}
// An li in a nested list must not close the li that holds the list, so the search ends at the
// nearest ol or ul.
bool ListScopeStop(Tag t) {
    return ScopeStop(t) || t == GUMBO_TAG_OL || t == GUMBO_TAG_UL;
}
// Cells and captions are missing here on purpose: `</tr>` has to look past an open td to find its
// row.
bool TableScopeStop(Tag t) {
    return t == GUMBO_TAG_TABLE || t == GUMBO_TAG_TEMPLATE;
}
bool IsTablePart(Tag t) {
    switch (t) {
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            return true;
        default:
            return false;
    }
}

// Only the roots count. Elements inside them are recognised through foreign_, which stays above
// zero until the root is closed.
bool IsForeign(Tag t) {
    return t == GUMBO_TAG_SVG || t == GUMBO_TAG_MATH;
}

// The elements whose text the tokenizer reads raw, up to their end tag.
bool IsRawText(Tag t) {
    // Parsers decode entities in title and textarea but not in script. That makes no difference
    // here, where only the place of the end tag matters.
    switch (t) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOEMBED:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_TEXTAREA:
            return true;
        default:
            return false;
    }
}

// Any other start tag ends a head that is innermost, even without `</head>`. As head cannot be
// reopened, no cut would be possible while it stayed on the stack.
bool IsHeadContent(Tag t) {
    switch (t) {
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_BGSOUND:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_TITLE:
            return true;
        default:
            return false;
    }
}

// Elements whose start tag alone, at the start of a piece, leaves the parser as the whole page
// had it: in body, its text flowing. Not tables (text in them moves), preformatted blocks (a
// line feed after the tag is dropped), raw text, forms (their end tag may take one out of the
// middle), input, templates or foreign content.
bool CanReopen(Tag t, const std::string& name) {
    // An element whose name is empty, longer than 32 bytes or has other characters than these
    // counts as fixed, so no cut is made while it is open.
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    if (IsTablePart(t) || IsRawText(t) || IsForeign(t)) return false;
    switch (t) {
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_LISTING:
        case GUMBO_TAG_SELECT:
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_FRAMESET:
        case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_BUTTON:
        case GUMBO_TAG_IMAGE:
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_FORM:
            return false;
        // Unknown elements with a plain name end up here too and may be opened again.
        default:
            return true;
    }
}

// Elements that add nothing to the text, whatever they hold: leaving one out (with its end
// tag) changes no word or break. Not tables' parts, forms of input or foreign content, which
// change how the parser places what follows.
bool LeavesTextAlone(Tag t) {
    if (IsTablePart(t) || IsForeign(t)) return false;
    switch (t) {
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_FRAMESET:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_BUTTON:
        case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_IMAGE:
            return false;
        default:
            // What is left depends on FlowOf: only elements it calls inline may be dropped.
            return FlowOf(t) == Flow::Inline;
    }
}

}  // namespace

// Gives callers the same rule that Push applies, so both agree on what may be open at a cut.
bool HtmlScanner::Reopenable(GumboTag tag, const std::string& name) {
    return CanReopen(tag, name);
}

// Push rebuilds both counters from zero. The read position, the mode, the recorded edits and the
// left-out counts are kept, so scanning goes on at the same place with only the stack replaced.
void HtmlScanner::Reset(const std::vector<std::string>& open) {
    open_.clear();
    foreign_ = fixed_ = 0;
    for (const std::string& name : open) Push(gumbo_tag_enum(name.c_str()), name);
}

// At a cut, the tag at the returned offset has not been applied yet, so these are the elements
// open just before it.
std::vector<std::string> HtmlScanner::Open() const {
    std::vector<std::string> names;
    names.reserve(open_.size());
    for (const Element& e : open_) names.push_back(e.name);
    return names;
}

// fixed_ counts the open elements that cannot be reopened, so the stack need not be walked at each
// tag. noCuts_ is never cleared once set.
bool HtmlScanner::CanCut() const {
    return !noCuts_ && fixed_ == 0;
}

// `n` must not exceed pos_, which is reduced without a check. After a cut at 500, Drop(500) turns
// both pos_ and reported_ into 0, so the next call reads that tag instead of returning it again.
// Edits before `n` are discarded, so the caller must have used them by then; one exactly at `n` is
// kept at 0.
void HtmlScanner::Drop(size_t n) {
    pos_ -= n;
    start_ = start_ >= n ? start_ - n : 0;
    search_ = search_ >= n ? search_ - n : 0;
    reported_ = reported_ != npos && reported_ >= n ? reported_ - n : npos;
    std::vector<Edit> kept;
    for (Edit& e : edits_)
        if (e.at >= n) kept.push_back({e.at - n, e.remove, std::move(e.text)});
    edits_.swap(kept);
}

// Walks from the innermost element outwards. The match is tested before the stop, so a TABLE can
// be found although it is itself a stop. Names are compared only for unknown tags, which all share
// one enum value.
size_t HtmlScanner::Find(GumboTag tag, const std::string& name, bool (*stops)(GumboTag)) const {
    for (size_t i = open_.size(); i-- > 0;) {
        const Element& e = open_[i];
        if (e.tag == tag && (tag != GUMBO_TAG_UNKNOWN || e.name == name)) return i;
        if (stops(e.tag)) return npos;
    }
    return npos;
}

// Closes everything from `index` inwards, going through Remove so that the counters stay right. An
// index at or past the end does nothing.
void HtmlScanner::PopTo(size_t index) {
    while (open_.size() > index) Remove(open_.size() - 1);
}

// The counters are adjusted before the erase, because `e` refers into the vector and no longer
// names this element afterwards.
void HtmlScanner::Remove(size_t index) {
    const Element& e = open_[index];
    if (IsForeign(e.tag)) --foreign_;
    if (!e.reopenable) --fixed_;
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Whether the element can be reopened is stored with it, so that Remove takes back exactly what
// was counted here.
void HtmlScanner::Push(GumboTag tag, const std::string& name) {
    open_.push_back({tag, name, CanReopen(tag, name)});
    if (IsForeign(tag)) ++foreign_;
    if (!open_.back().reopenable) ++fixed_;
}

// First closes what the new tag implicitly ends, then applies the depth limits, and only then
// pushes. In that order the limits see the depth the element would really have. `at` is the offset
// of the tag's '<' and `gt` that of its '>'.
void HtmlScanner::StartTag(const std::string& name, bool selfClosing, size_t at, size_t gt) {
    const Tag tag = gumbo_tag_enum(name.c_str());
    if (!open_.empty() && open_.back().tag == GUMBO_TAG_HEAD && !IsHeadContent(tag))
        PopTo(open_.size() - 1);
    // Neither is ever put on the stack, so EndElement ignores their end tags as well.
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY) return;
    // Outside svg and math the slash has no effect: `<div/>` opens a div like `<div>`.
    if (IsVoid(tag) || (selfClosing && InForeign())) return;
    if (!InForeign()) {
        // GUMBO_TAG_LAST marks an empty stack and equals none of the tags tested below.
        const Tag top = open_.empty() ? GUMBO_TAG_LAST : open_.back().tag;
        if (ClosesParagraph(tag)) {
            const size_t p = Find(GUMBO_TAG_P, name, ButtonScopeStop);
            if (p != npos) PopTo(p);
        }
        if (IsHeading(tag) && IsHeading(top)) PopTo(open_.size() - 1);
        if (tag == GUMBO_TAG_LI) {
            const size_t li = Find(GUMBO_TAG_LI, name, ListScopeStop);
            if (li != npos) PopTo(li);
        }
        // A dt ends an open dd and the other way round, so both are looked for whichever of them
        // starts.
        if (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
            for (const Tag item : {GUMBO_TAG_DD, GUMBO_TAG_DT}) {
                const size_t i = Find(item, name, ListScopeStop);
                if (i != npos) PopTo(i);
            }
        }
        if ((tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) && top == GUMBO_TAG_OPTION)
            PopTo(open_.size() - 1);
        if ((tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_TR) &&
            (top == GUMBO_TAG_TD || top == GUMBO_TAG_TH))
            PopTo(open_.size() - 1);
        // Reads the top again, since the step above may have just closed a cell. With table, tr,
        // td open, a new `<tr>` pops the td there and the old tr here.
        if (tag == GUMBO_TAG_TR && !open_.empty() && open_.back().tag == GUMBO_TAG_TR)
            PopTo(open_.size() - 1);
    }
    // With 256 elements open, a `<span>` whose '<' is at 1000 and '>' at 1005 gives the edit
    // {1000, 6, ""}. It is counted in leftOut_ rather than pushed, so that EndElement can remove
    // its end tag too.
    if (open_.size() >= kInlineDepth && !InForeign() && LeavesTextAlone(tag)) {
        edits_.push_back({at, gt + 1 - at, std::string()});
        ++leftOut_[name];
        return;
    }
    if (open_.size() >= kMaxDepth) {
        // With 512 open and a div innermost, `</div>` is inserted before the new tag; the stack
        // falls to 511 and the push brings it back to 512. The name has to be read before PopTo
        // removes the element.
        edits_.push_back({at, 0, "</" + open_.back().name + ">"});
        PopTo(open_.size() - 1);
    }
    Push(tag, name);
    // EndTag has already set the mode to Data, and this overrides it. Inside svg and math, a style
    // or script is read as ordinary markup instead.
    if (!InForeign() && IsRawText(tag)) {
        mode_ = Mode::Raw;
        rawEnd_ = name;
        search_ = pos_;
    } else if (!InForeign() && tag == GUMBO_TAG_PLAINTEXT) {
        mode_ = Mode::Plain;
        // Nothing ends plaintext, so the rest of the page belongs to this piece.
        noCuts_ = true;
    }
}

// An end tag that matches no open element within its scope changes nothing.
void HtmlScanner::EndElement(const std::string& name, size_t at, size_t gt) {
    const Tag tag = gumbo_tag_enum(name.c_str());
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY) return;
    if (!leftOut_.empty()) {
        const auto left = leftOut_.find(name);
        if (left != leftOut_.end()) {
            // Left out deeper than every element open: this end tag is its.
            edits_.push_back({at, gt + 1 - at, std::string()});
            // With two spans left out, the next two `</span>` are removed from the page and a
            // third closes a span on the stack.
            if (--left->second == 0) leftOut_.erase(left);
            return;
        }
    }
    if (IsFormatting(tag)) {
        // The parser takes it out of the stack where it is, leaving the blocks inside open.
        const size_t i = Find(tag, name, ScopeStop);
        if (i != npos) {
            if (i + 1 == open_.size())
                PopTo(i);
            else
                Remove(i);
        }
        return;
    }
    // With table, tr, td open, `</tr>` finds the row at index 1 and closes the cell along with it.
    const size_t i = Find(tag, name, IsTablePart(tag) ? TableScopeStop : ScopeStop);
    if (i != npos) PopTo(i);
}

// Position and mode are set before the dispatch, because StartTag may switch to Raw or Plain and
// takes pos_ as the start of the raw text.
void HtmlScanner::EndTag(size_t gt) {
    pos_ = gt + 1;
    mode_ = Mode::Data;
    sawTag_ = true;
    if (endTag_)
        EndElement(name_, start_, gt);
    else
        StartTag(name_, selfClosing_, start_, gt);
}

// Between calls `s` may only grow at its end or lose a front part reported through Drop, as every
// offset kept refers to it. With `last` unset, a construct that cannot be told apart yet is left
// for the next call.
size_t HtmlScanner::NextCut(const std::string& s, bool last) {
    const size_t n = s.size();
    while (pos_ < n) {
        switch (mode_) {
            case Mode::Data: {
                const size_t lt = s.find('<', pos_);
                if (lt == npos) {
                    pos_ = n;
                    return npos;
                }
                // What follows the '<' decides what it is: wait for it.
                const size_t need = s[std::min(lt + 1, n - 1)] == '!' ? 9 : 3;
                if (lt + need > n && !last) {
                    pos_ = lt;
                    return npos;
                }
                // Bytes missing at the end of the last text read as NUL, which matches none of the
                // cases below.
                const char c = lt + 1 < n ? s[lt + 1] : '\0';
                const char d = lt + 2 < n ? s[lt + 2] : '\0';
                const bool tag = IsAlpha(c) || (c == '/' && IsAlpha(d));
                // The cut is returned with the tag unread. reported_ makes the next call go past
                // this '<' rather than return it for ever.
                if (tag && reported_ != lt && CanCut()) {
                    reported_ = lt;
                    pos_ = lt;
                    return lt;
                }
                start_ = lt;
                if (tag) {
                    endTag_ = c == '/';
                    selfClosing_ = false;
                    name_.clear();
                    mode_ = Mode::TagName;
                    pos_ = lt + (endTag_ ? 2 : 1);
                } else if (c == '/' && d == '>') {
                    pos_ = lt + 3;
                } else if (c == '!' && s.compare(lt, 4, "<!--") == 0) {
                    mode_ = Mode::Comment;
                    pos_ = search_ = lt + 4;
                } else if (c == '!' && StartsNoCase(s, lt, "<!doctype")) {
                    mode_ = Mode::Doctype;
                    // Outside svg and math, `<![CDATA[` is a bogus comment and ends at the first
                    // '>', so it goes to the branch below.
                    pos_ = lt + 2;
                } else if (c == '!' && InForeign() && s.compare(lt, 9, "<![CDATA[") == 0) {
                    mode_ = Mode::Cdata;
                    pos_ = search_ = lt + 9;
                } else if (c == '/' || c == '!' || c == '?') {
                    mode_ = Mode::Bogus;
                    // Starts right after the second character, so that `<!>` ends at its own '>'.
                    pos_ = lt + 2;
                } else {
                    pos_ = lt + 1;  // a '<' of the text
                }
                break;
            }
            case Mode::TagName:
                while (pos_ < n && mode_ == Mode::TagName) {
                    const char c = s[pos_];
                    if (IsSpace(c)) {
                        mode_ = Mode::Attributes;
                        attr_ = Attr::BeforeName;
                    } else if (c == '/') {
                        mode_ = Mode::Attributes;
                        attr_ = Attr::Slash;
                    } else if (c == '>') {
                        EndTag(pos_);
                        // EndTag has already moved pos_ past the '>'; leaving the loop here avoids
                        // the step below, which would skip a character.
                        break;
                    } else if (name_.size() <= 64) {
                        name_ += Lower(c);  // past that, no element the text cares about
                    }
                    ++pos_;
                }
                break;
            case Mode::Attributes:
                while (pos_ < n && mode_ == Mode::Attributes) {
                    const char c = s[pos_];
                    switch (attr_) {
                        case Attr::BeforeName:
                        case Attr::AfterName:
                            if (c == '/')
                                attr_ = Attr::Slash;
                            else if (c == '>')
                                EndTag(pos_);
                            else if (c == '=' && attr_ == Attr::AfterName)
                                attr_ = Attr::BeforeValue;
                            else if (!IsSpace(c))
                                attr_ = Attr::Name;
                            break;
                        case Attr::Name:
                            if (IsSpace(c))
                                attr_ = Attr::AfterName;
                            else if (c == '/')
                                attr_ = Attr::Slash;
                            else if (c == '=')
                                attr_ = Attr::BeforeValue;
                            else if (c == '>')
                                EndTag(pos_);
                            break;
                        case Attr::BeforeValue:
                            if (c == '"')
                                attr_ = Attr::Double;
                            else if (c == '\'')
                                attr_ = Attr::Single;
                            else if (c == '>')
                                EndTag(pos_);
                            else if (!IsSpace(c))
                                attr_ = Attr::Unquoted;
                            break;
                        case Attr::Double:
                        case Attr::Single: {
                            // A '>' inside quotes does not end the tag. Without a closing quote
                            // yet, the state stays and the next call goes on searching in the new
                            // text.
                            const size_t q = s.find(attr_ == Attr::Double ? '"' : '\'', pos_);
                            if (q == npos) {
                                pos_ = n;
                                continue;
                            }
                            pos_ = q;
                            attr_ = Attr::BeforeName;
                            break;
                        }
                        case Attr::Unquoted:
                            // A slash here is part of the value, so `<a href=x/>` is not
                            // self-closing.
                            if (IsSpace(c))
                                attr_ = Attr::BeforeName;
                            else if (c == '>')
                                EndTag(pos_);
                            break;
                        case Attr::Slash:
                            if (c == '>') {
                                selfClosing_ = true;
                                EndTag(pos_);
                            } else {
                                attr_ = Attr::BeforeName;
                                continue;  // read again as the start of an attribute
                            }
                            break;
                    }
                    // EndTag changes the mode and sets pos_ itself, so only a character that did
                    // not end the tag is stepped over here.
                    if (mode_ == Mode::Attributes) ++pos_;
                }
                break;
            case Mode::Comment: {
                // "<!-->" and "<!--->" end at once; otherwise "-->" or "--!>" ends it.
                if (pos_ == start_ + 4) {
                    if (pos_ + 2 > n && !last) return npos;
                    if (s.compare(pos_, 1, ">") == 0 || s.compare(pos_, 2, "->") == 0) {
                        pos_ = s.find('>', pos_) + 1;
                        mode_ = Mode::Data;
                        break;
                    }
                }
                const size_t a = s.find("-->", search_), b = s.find("--!>", search_);
                // Whichever terminator ends first wins, with its own length added: 3 for "-->" and
                // 4 for "--!>".
                const size_t end = std::min(a == npos ? npos : a + 3, b == npos ? npos : b + 4);
                if (end == npos) {
                    // Goes back four bytes from the end, so that a terminator split between two
                    // calls is still found, while the text before is not searched again.
                    search_ = n > 4 ? std::max(search_, n - 4) : search_;
                    pos_ = std::max(pos_, search_);
                    if (pos_ >= n || !last) return npos;
                    // No more text follows, so an unclosed comment takes in the rest of the page.
                    pos_ = n;
                    break;
                }
                pos_ = end;
                mode_ = Mode::Data;
                break;
            }
            case Mode::Bogus:
            case Mode::Doctype: {
                const size_t gt = s.find('>', pos_);
                if (gt == npos) {
                    pos_ = n;
                    return npos;
                }
                // Only the first doctype ahead of any tag counts. One of more than 1024 bytes is
                // not kept, and since later pieces could then not be read under it, cutting is
                // given up instead.
                if (mode_ == Mode::Doctype && !sawTag_ && doctype_.empty()) {
                    if (gt + 1 - start_ <= 1024)
                        doctype_ = s.substr(start_, gt + 1 - start_);
                    else
                        noCuts_ = true;
                }
                pos_ = gt + 1;
                mode_ = Mode::Data;
                break;
            }
            case Mode::Cdata: {
                const size_t end = s.find("]]>", search_);
                if (end == npos) {
                    // Keeps the last three bytes in the search, in case "]]" is already there and
                    // the '>' comes with the next call.
                    search_ = n > 3 ? std::max(search_, n - 3) : search_;
                    pos_ = n;
                    return npos;
                }
                pos_ = end + 3;
                mode_ = Mode::Data;
                break;
            }
            case Mode::Raw: {
                // Up to "</name" and a character that ends a tag name; the end tag itself is
                // then read as any other.
                size_t at = search_;
                for (;;) {
                    at = s.find("</", at);
                    if (at == npos) break;
                    const size_t after = at + 2 + rawEnd_.size();
                    if (after >= n) break;
                    // The character after the name must end it: in a script, `</scripts>` is still
                    // text.
                    if (StartsNoCase(s, at + 2, rawEnd_.c_str()) &&
                        (IsSpace(s[after]) || s[after] == '/' || s[after] == '>'))
                        break;
                    at += 2;
                }
                if (at == npos || at + 2 + rawEnd_.size() >= n) {
                    // A "</" at the very end may still become the end tag.
                    if (at == npos) at = n - 1;
                    // The next search starts from here, not from pos_. For a style, with "</sty"
                    // at 10 and n = 15, the name would need to reach 17, so search_ stays at 10.
                    // If no "</" was found, the last byte is kept, as it may be the '<' of one.
                    search_ = std::max(search_, at);
                    pos_ = n;
                    return npos;
                }
                // The end tag is read again in Data mode. It is not offered as a cut, because
                // raw-text elements cannot be reopened and fixed_ is still above zero.
                pos_ = at;
                mode_ = Mode::Data;
                break;
            }
            case Mode::Plain:
                pos_ = n;
                break;
        }
    }
    return npos;
}
