/*
 * Loads a text on a worker thread while the GUI thread waits in short steps, running events
 * between them. The worker passes each block to a LoadingDocument and publishes its progress
 * through atomics; the GUI thread answers through the cancel flag. Only after the worker has ended
 * does the GUI thread read its results and hand the finished document to the editor, so the old
 * text stays until then.
 */
#include "ui/main/text_loading.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>

#include <sys/stat.h>

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include "documents/text_limit.h"
#include "platform/modal_window.h"
#include "settings/atomic_file.h"
#include "ui/common/message_caption.h"
#include "ui/main/editor_box.h"
#include "ui/main/loading_document.h"

namespace {

using Clock = std::chrono::steady_clock;

// Everything but the user's input: the window paints, timers and notifications run.
void HandleEventsButInput() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
}

}  // namespace

TextLoadResult LoadTextIntoEditor(wxWindow* parent, EditorBox* editor, const wxString& path,
                                  int* errorOut, const TextLoadOptions& options) {
    int ignored = 0;
    int& error = errorOut ? *errorOut : ignored;
    error = 0;
    const std::string native = NativePath(path);
    struct stat st;
    size_t expected = 0;
    // With a reader supplied in the options the path is not measured, and no room is reserved.
    if (!options.read && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Refused before the editor reserves room for it.
        if (static_cast<uint64_t>(st.st_size) > kMaxDocumentText) {
            error = kTextTooLarge;
            return TextLoadResult::Failed;
        }
        // One byte more for the line feed a last line may be given.
        expected = static_cast<size_t>(st.st_size) + 1;
    }
    auto document = std::make_unique<LoadingDocument>(editor, expected);
    std::atomic<uint64_t> done{0}, total{0};
    std::atomic<bool> cancel{false};
    // Not atomic: the worker writes it, and the GUI thread reads it only after work.get(), as with
    // readError.
    bool full = false;
    std::function<int(const TextBlockSink&, int*)> read = options.read;
    if (!read)
        read = [&native](const TextBlockSink& sink, int* e) {
            return StreamTextDocument(native, sink, e);
        };
    int readError = 0;
    // The lambda holds references to the locals above. They outlive it because work is declared
    // after them, and the future of std::async waits for its thread when destroyed.
    auto work = std::async(std::launch::async, [&]() -> void* {
        const int status = read(
            [&](std::string& text, uint64_t d, uint64_t t) {
                done = d;
                total = t;
                if (cancel) return false;
                if (!document->Add(text)) {
                    full = true;
                    return false;
                }
                return !cancel.load();
            },
            &readError);
        // Without a Finish the LoadingDocument still owns the text and frees it.
        return status == 1 ? document->Finish() : nullptr;
    });

    const Clock::time_point start = Clock::now();
    std::unique_ptr<wxProgressDialog> dialog;
    const wxString name = wxFileName(path).GetFullName();
    // The wait also sets the pace: events and the dialog get a turn about every 15 ms.
    while (work.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        if (!dialog) {
            if (Clock::now() - start < std::chrono::milliseconds(options.showAfterMs)) {
                HandleEventsButInput();
                continue;
            }
            // Not parented: the dialog would disable the main window, and restyling its
            // controls holds the event loop far longer than the loading step itself. It takes
            // the program's input instead, and sits on the main window.
            dialog = std::make_unique<wxProgressDialog>(
                _("Opening"), wxString::Format(_("Reading \"%s\""), name), 1000, nullptr,
                wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
            if (parent) {
                const wxRect area = wxGetTopLevelParent(parent)->GetScreenRect();
                dialog->Move(area.GetLeft() + (area.GetWidth() - dialog->GetSize().x) / 2,
                             area.GetTop() + (area.GetHeight() - dialog->GetSize().y) / 2);
            }
            HoldProgramInput(dialog->GetHandle(), parent ? parent->GetHandle() : nullptr, true);
        }
        const uint64_t t = total, d = done;
        // Thousandths, so 300 of 1200 bytes give 250. Held at 999 because at its maximum of 1000
        // the dialog would count as finished and wait for the user to close it.
        const int permille = t > 0 ? static_cast<int>(std::min<uint64_t>(999, 1000 * d / t)) : 0;
        // Update runs the event loop for the dialog's own clicks and painting; timers and
        // notifications run here.
        if (!cancel && !dialog->Update(permille)) cancel = true;
        HandleEventsButInput();
    }
    void* loaded = work.get();
    // Input is given back while the dialog's handle still exists.
    if (dialog) HoldProgramInput(dialog->GetHandle(), nullptr, false);
    dialog.reset();
    if (cancel) {
        // Finished just as Cancel came: the new document goes unshown.
        if (loaded) editor->ReleaseDocument(loaded);
        return TextLoadResult::Cancelled;
    }
    if (!loaded) {
        // The reader's own error comes first. Without one, a stop not caused by a refused block is
        // EIO; a refused block is EFBIG when the text went past the editor's range, else ENOMEM.
        error = readError ? readError : !full ? EIO : document->TooLarge() ? EFBIG : ENOMEM;
        return TextLoadResult::Failed;
    }
    // The runs are complete only now, since Finish looks at the last word held back.
    editor->AdoptDocument(loaded, document->RightToLeftRuns());
    return TextLoadResult::Loaded;
}

TextLoadResult OpenTextInEditor(wxWindow* parent, EditorBox* editor, const wxString& path,
                                const TextLoadOptions& options) {
    int error = 0;
    const TextLoadResult result = LoadTextIntoEditor(parent, editor, path, &error, options);
    // A cancelled load returns without a message.
    if (result == TextLoadResult::Failed)
        wxMessageBox(wxString::Format(_("Could not open \"%s\": %s."), path,
                                      wxString::FromUTF8(DescribeReadError(error))),
                     MessageCaption(), wxOK | wxICON_ERROR, parent);
    return result;
}
