#include "ui/main/loading_document.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "ui/main/editor_box.h"

// Scintilla's loader, declared exactly as in its ILexer.h (which wxWidgets does not install): a
// document filled on any thread, which the control hands out as an opaque pointer. It has to be
// the same class, name included, or calls through it are calls on an object of another type.
class ILoader {
  public:
    virtual int Release() = 0;
    virtual int AddData(char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;
};

namespace {

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A word longer than this is looked at in pieces rather than held back without end.
constexpr size_t kLongestHeldWord = 1 << 20;

}  // namespace

LoadingDocument::LoadingDocument(EditorBox* editor, size_t bytes) {
    const int reserve = static_cast<int>(std::min<size_t>(bytes, INT_MAX / 2));
    m_loader = static_cast<ILoader*>(editor->CreateLoader(reserve));
    m_failed = m_loader == nullptr;
}

LoadingDocument::~LoadingDocument() {
    if (m_loader) m_loader->Release();
}

bool LoadingDocument::Add(const std::string& text) {
    if (m_failed) return false;
    if (text.size() > static_cast<size_t>(INT_MAX) - m_size) {
        m_failed = m_tooLarge = true;
        return false;
    }
    // The editor's own status codes: anything but 0 is a failure (memory).
    // Scintilla copies the bytes; its interface just does not say const.
    if (m_loader->AddData(const_cast<char*>(text.data()),
                          static_cast<std::ptrdiff_t>(text.size())) != 0) {
        m_failed = true;
        return false;
    }
    FindRightToLeft(text.data(), text.size(), false);
    m_size += text.size();
    return true;
}

void* LoadingDocument::Finish() {
    if (m_failed || !m_loader) return nullptr;
    FindRightToLeft("", 0, true);
    void* document = m_loader->ConvertToDocument();
    m_loader = nullptr;  // the document holds the reference now
    return document;
}

void LoadingDocument::FindRightToLeft(const char* text, size_t length, bool last) {
    // Whole words only: the block is looked at up to its last blank, the rest waits.
    size_t cut = length;
    if (!last) {
        while (cut > 0 && !IsBlankByte(text[cut - 1])) --cut;
        if (cut == 0 && m_wordTail.size() + length < kLongestHeldWord) {
            m_wordTail.append(text, length);
            return;
        }
        if (cut == 0) cut = length;
    }
    const size_t start = m_size - m_wordTail.size();
    m_wordTail.append(text, cut);
    for (const ByteRun& run : RightToLeftWords(m_wordTail.data(), m_wordTail.size()))
        m_runs.push_back({static_cast<int>(start + run.from), static_cast<int>(start + run.to)});
    m_wordTail.assign(text + cut, length - cut);
}
