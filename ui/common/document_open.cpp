#include "ui/common/document_open.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <future>

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "documents/child_import.h"
#include "settings/atomic_file.h"
#include "ui/common/message_caption.h"
#include "documents/text_file.h"

namespace {

// Where Save starts for an imported document; one editor, so one suggestion.
wxString g_suggestedFolder;
wxString g_suggestedName;

bool IsRegularPath(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

ImportResult ImportWithProgress(wxWindow* parent, const wxString& name,
                                const std::function<ImportResult(const ImportProgress&)>& import,
                                int showAfterMs) {
    std::atomic<int> done{0}, total{0};
    std::atomic<bool> cancel{false};
    auto work = std::async(std::launch::async, [&] {
        return import([&](int d, int t) {
            done = d;
            total = t;
            return !cancel.load();
        });
    });
    if (work.wait_for(std::chrono::milliseconds(showAfterMs)) != std::future_status::ready) {
        wxProgressDialog dialog(_("Opening"), wxString::Format(_("Reading \"%s\""), name), 1000,
                                parent, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
        // Update runs the event loop for the dialog and the windows behind it.
        while (work.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready) {
            const int t = total, d = done;
            const int permille = t > 0 ? std::min(999, static_cast<int>(1000LL * d / t)) : 0;
            const wxString step =
                t > 1 ? wxString::Format(_("Reading \"%s\": %d of %d"), name, std::min(d + 1, t), t)
                      : wxString::Format(_("Reading \"%s\""), name);
            if (!cancel && !dialog.Update(permille, step)) cancel = true;
        }
    }
    return work.get();
}

bool OpensAsPlainText(const wxString& path) {
    const std::string native = NativePath(path);
    return !IsRegularPath(native) || DetectDocumentKind(native) == DocumentKind::Text;
}

OpenedText ReadFileForEditor(wxWindow* parent, const wxString& path) {
    OpenedText opened;
    const std::string native = NativePath(path);
    // Only a regular file is looked into: opening a named pipe to read its first bytes would
    // hang; the text reader refuses such files with a message.
    const DocumentKind kind =
        IsRegularPath(native) ? DetectDocumentKind(native) : DocumentKind::Text;
    if (kind == DocumentKind::Text) {
        int error = 0;
        {
            wxBusyCursor busy;
            opened.ok = ReadTextDocument(path, opened.text, &error);
        }
        if (!opened.ok)
            wxMessageBox(wxString::Format(_("Could not open \"%s\": %s."), path,
                                          wxString::FromUTF8(DescribeReadError(error))),
                         MessageCaption(), wxOK | wxICON_ERROR, parent);
        return opened;
    }
    const wxString name = wxFileName(path).GetFullName();
    // What the file dialog covered is painted before the import holds the event loop short.
    if (parent) parent->Update();
    // In a child process: a document that crashes or exhausts its reader leaves the editor.
    ImportResult result = ImportWithProgress(parent, name, [&](const ImportProgress& progress) {
        return ImportDocumentInChild(native, kind, progress);
    });
    if (result.status != ImportStatus::Ok) {
        const std::string message = ImportFailureMessage(result.status, name.utf8_string());
        if (!message.empty())
            wxMessageBox(wxString::FromUTF8(message), MessageCaption(), wxOK | wxICON_ERROR,
                         parent);
        return opened;
    }
    opened.ok = true;
    opened.text = std::move(result.text);
    opened.suggestedName = wxString::FromUTF8(SuggestedTextName(path.utf8_string()));
    return opened;
}

void SetSuggestedSaveName(const wxString& folder, const wxString& name) {
    g_suggestedFolder = folder;
    g_suggestedName = name;
}

wxString SuggestedSaveFolder() {
    return g_suggestedFolder;
}
wxString SuggestedSaveName() {
    return g_suggestedName;
}
