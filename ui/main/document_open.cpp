/*
 * Turns a file into text for the editor and holds the folder and name that a save dialog can start
 * from. Plain text is read on the calling thread; other kinds are imported on a worker while the
 * calling thread waits, with a progress dialog if that takes long. A suggested name is returned
 * only for imported text.
 */
#include "ui/main/document_open.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "ui/main/text_file.h"

namespace {

// Where Save starts for an imported document; one editor, so one suggestion.
wxString g_suggestedFolder;
wxString g_suggestedName;

}  // namespace

ImportResult ImportWithProgress(wxWindow* parent, const wxString& name,
                                const std::function<ImportResult(const ImportProgress&)>& import,
                                int showAfterMs) {
    // The worker uses these by reference. They are declared before the future, whose destructor
    // waits for the task, so they outlive it even if the dialog throws.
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
            // 3 of 8 gives 375. The cap at 999 keeps the dialog below its maximum, where it would
            // count as finished while the import still runs.
            const int permille = t > 0 ? std::min(999, static_cast<int>(1000LL * d / t)) : 0;
            const wxString step =
                t > 1 ? wxString::Format(_("Reading \"%s\": %d of %d"), name, std::min(d + 1, t), t)
                      : wxString::Format(_("Reading \"%s\""), name);
            // Cancelling is only a request: the import gets false from its next progress call, and
            // this loop waits until it returns.
            if (!cancel && !dialog.Update(permille, step)) cancel = true;
        }
    }
    // An exception thrown by the import on the worker is rethrown here.
    return work.get();
}

OpenedText ReadFileForEditor(wxWindow* parent, const wxString& path) {
    OpenedText opened;
    const std::string native = NativePath(path);
    const DocumentKind kind = DetectDocumentKind(native);
    if (kind == DocumentKind::Text) {
        wxBusyCursor busy;
        opened.ok = ReadTextDocument(path, opened.text);
        return opened;
    }
    const wxString name = wxFileName(path).GetFullName();
    // What the file dialog covered is painted before the import holds the event loop short.
    if (parent) parent->Update();
    // This lambda runs on the worker; its references stay valid because ImportWithProgress waits
    // for it.
    ImportResult result = ImportWithProgress(parent, name, [&](const ImportProgress& progress) {
        ImportOptions options;
        options.progress = progress;
        options.decode = DecodeTextBytes;
        return ImportDocument(native, kind, options);
    });
    if (result.status != ImportStatus::Ok) {
        const std::string message = ImportFailureMessage(result.status, name.utf8_string());
        if (!message.empty())
            wxMessageBox(wxString::FromUTF8(message), _("Message"), wxOK | wxCENTRE, parent);
        // `ok` is still false here, which tells the caller that there is no text to show.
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
