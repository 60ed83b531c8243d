/*
 * Gives tests a plain vector view of the global WordReplace array and its length WordReplaceLen,
 * converting between UTF-8 and wxString.
 */
#include "tests/pronunciation/pair_list.h"

#include "pronunciation/pronunciation_store.h"

void SetList(const Pairs& pairs) {
    // The array is owned through the global, so the old one is freed before being replaced. No
    // pairs means a null pointer and length 0.
    delete[] WordReplace;
    WordReplace = pairs.empty() ? nullptr : new WordPair[pairs.size()];
    WordReplaceLen = static_cast<int>(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        WordReplace[i].find = wxString::FromUTF8(pairs[i].first);
        WordReplace[i].replace = wxString::FromUTF8(pairs[i].second);
    }
}

Pairs GetList() {
    Pairs out;
    for (int i = 0; i < WordReplaceLen; ++i)
        out.emplace_back(WordReplace[i].find.utf8_string(), WordReplace[i].replace.utf8_string());
    return out;
}

Pairs NumberedPairs(const std::string& prefix, int count) {
    Pairs out;
    // With prefix "old", pair 7 is "old7" and "old & <7>", so saving it needs escaping.
    for (int i = 0; i < count; ++i)
        out.emplace_back(prefix + std::to_string(i), prefix + " & <" + std::to_string(i) + ">");
    return out;
}
