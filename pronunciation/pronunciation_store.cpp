#include "pronunciation/pronunciation_store.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

std::vector<WordPair> CurrentList() {
    return std::vector<WordPair>(WordReplace, WordReplace + WordReplaceLen);
}

bool IsCurrentList(const std::vector<WordPair>& pairs) {
    if (pairs.size() != static_cast<size_t>(WordReplaceLen)) return false;
    for (int i = 0; i < WordReplaceLen; ++i)
        if (pairs[i].find != WordReplace[i].find || pairs[i].replace != WordReplace[i].replace)
            return false;
    return true;
}

// The last load: which file, whether it could be read, and the list as it was afterwards, so
// that a save can tell whether anything was edited since.
struct LastLoad {
    std::string path;
    bool failed = false;
    std::string reason;
    std::vector<WordPair> list;
};
LastLoad g_lastLoad;

// Why the existing file at `file` is not a list this program can rewrite; empty when it is one
// (or there is none). `head` receives its declaration and root.
std::string WhyUnreadable(const std::string& file, PeFileHead& head) {
    std::string bytes, why;
    int error = 0;
    if (!ReadWholeFile(file, bytes, &error))
        return error == ENOENT ? std::string() : DescribeFileError(error, false);
    if (!ReadPeFileHead(bytes, head, &why)) return why.empty() ? "it is not a list" : why;
    return std::string();
}

// A name beside `file` that is not taken: PE.edited.xml, PE.edited-2.xml, ...
std::string FreeNameBeside(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? file.substr(0, dot) : file;
    const std::string extension = hasExtension ? file.substr(dot) : ".xml";
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            stem + ".edited" + (n == 1 ? std::string() : "-" + std::to_string(n)) + extension;
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return std::string();
}

// Writes the list to a new file beside `file`, else (a folder that takes no new file) in the
// state folder; true with `outcome.keptPath` set. A failure's reason goes to `outcome.reason`
// when it has none yet.
bool KeepElsewhere(const std::string& file, PeSaveOutcome& outcome) {
    const std::string bytes = WritePeFile(PeFileHead(), WordReplace, WordReplaceLen);
    WriteFailure failure;
    const std::string state = UserStateFolder();
    for (const std::string& kept :
         {FreeNameBeside(file), state.empty() ? state : FreeNameBeside(state + "/PE.xml")}) {
        if (kept.empty()) continue;
        if (AtomicWriteFile(kept, bytes, InPlaceFallback::Never, &failure)) {
            outcome.keptPath = kept;
            return true;
        }
    }
    if (outcome.reason.empty()) outcome.reason = DescribeFileError(failure.error, true);
    return false;
}

}  // namespace

void LoadWordXml(wxString path) {
    const std::string file = path.utf8_string();
    std::string bytes, why;
    std::vector<WordPair> read;
    int error = 0;
    g_lastLoad = LastLoad();
    g_lastLoad.path = file;
    if (!ReadWholeFile(file, bytes, &error)) {
        // A missing file is simply an empty start; one that is there but unreadable is not.
        g_lastLoad.failed = error != ENOENT;
        g_lastLoad.reason = DescribeFileError(error, false);
    } else if (!ReadPeFile(bytes, read, &why)) {
        g_lastLoad.failed = true;
        g_lastLoad.reason = why.empty() ? "it is not a list" : why;
    } else {
        const int count = static_cast<int>(read.size());
        WordPair* pairs = count > 0 ? new WordPair[count] : nullptr;
        for (int i = 0; i < count; ++i) pairs[i] = std::move(read[i]);
        ReplaceArray(pairs, count);
    }
    g_lastLoad.list = CurrentList();
}

PeSaveOutcome SaveWordXml(wxString path) {
    const std::string file = path.utf8_string();
    PeSaveOutcome outcome;
    // The root element and the declaration stay as they are.
    PeFileHead head;
    std::string why = WhyUnreadable(file, head);
    const bool loadedThis = g_lastLoad.path == file;
    if (why.empty() && loadedThis && g_lastLoad.failed) why = g_lastLoad.reason;
    if (!why.empty()) {
        // A list file this program could not read may hold the user's pairs: it is never
        // replaced. Edits made since go to a new file beside it.
        outcome.reason = why;
        if (loadedThis && IsCurrentList(g_lastLoad.list)) {
            outcome.kind = PeSaveOutcome::Kind::LeftAlone;
            return outcome;
        }
        if (KeepElsewhere(file, outcome)) {
            outcome.kind = PeSaveOutcome::Kind::KeptBeside;
            return outcome;
        }
        outcome.kind = PeSaveOutcome::Kind::Failed;
        return outcome;
    }
    // One replace of the whole file: it holds either the previous list or this one, never a part.
    WriteFailure failure;
    if (!AtomicWriteFile(file, WritePeFile(head, WordReplace, WordReplaceLen),
                         InPlaceFallback::Never, &failure)) {
        outcome.reason = DescribeFileError(failure.error, true);
        // Nothing edited: the file still holds the list. Otherwise the edits must not be lost
        // with the dialog (a program folder the user may not write, a full disk).
        if (loadedThis && IsCurrentList(g_lastLoad.list))
            outcome.kind = PeSaveOutcome::Kind::LeftAlone;
        else
            outcome.kind = KeepElsewhere(file, outcome) ? PeSaveOutcome::Kind::KeptElsewhere
                                                        : PeSaveOutcome::Kind::Failed;
        return outcome;
    }
    g_lastLoad = LastLoad();
    g_lastLoad.path = file;
    g_lastLoad.list = CurrentList();
    outcome.kind = PeSaveOutcome::Kind::Saved;
    return outcome;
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
