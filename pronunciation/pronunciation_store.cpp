#include "pronunciation/pronunciation_store.h"

#include <utility>
#include <vector>

#include "pronunciation/pe_file.h"
#include "settings/atomic_file.h"

WordPair* WordReplace = nullptr;
int WordReplaceLen = 0;

namespace {

void ReplaceArray(WordPair* pairs, int count) {
    delete[] WordReplace;
    WordReplace = pairs;
    WordReplaceLen = count;
}

}  // namespace

void LoadWordXml(wxString path) {
    std::string bytes;
    std::vector<WordPair> read;
    if (!ReadWholeFile(path.utf8_string(), bytes) || !ReadPeFile(bytes, read)) return;
    const int count = static_cast<int>(read.size());
    WordPair* pairs = count > 0 ? new WordPair[count] : nullptr;
    for (int i = 0; i < count; ++i) pairs[i] = std::move(read[i]);
    ReplaceArray(pairs, count);
}

void SaveWordXml(wxString path) {
    const std::string file = path.utf8_string();
    // The root element and the declaration stay as they are; a file without a root (missing,
    // empty, malformed) is made anew rather than losing the list.
    PeFileHead head;
    std::string old;
    if (ReadWholeFile(file, old)) ReadPeFileHead(old, head);
    // One replace of the whole file: it holds either the previous list or this one, never a part.
    AtomicWriteFile(file, WritePeFile(head, WordReplace, WordReplaceLen));
}

void ModifyWordPE(int index, wxString find, wxString replace) {
    if (index != -1) {
        WordReplace[index].find = std::move(find);
        WordReplace[index].replace = std::move(replace);
        return;
    }
    auto* pairs = new WordPair[WordReplaceLen + 1];
    for (int i = 0; i < WordReplaceLen; ++i) pairs[i] = std::move(WordReplace[i]);
    pairs[WordReplaceLen].find = std::move(find);
    pairs[WordReplaceLen].replace = std::move(replace);
    ReplaceArray(pairs, WordReplaceLen + 1);
}

void DeleteWordPE(int index) {
    const int count = WordReplaceLen - 1;
    WordPair* pairs = count > 0 ? new WordPair[count] : nullptr;
    for (int i = 0, k = 0; i < WordReplaceLen; ++i)
        if (i != index) pairs[k++] = std::move(WordReplace[i]);
    ReplaceArray(pairs, count);
}
