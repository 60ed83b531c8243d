#include "app/shell/recovery_keeper.h"

#include <string>

#include <wx/window.h>

#include "app/shell/recovery_file.h"
#include "ui/main/editor_box.h"

RecoveryKeeper::RecoveryKeeper(EditorBox* editor) : m_editor(editor), m_timer(this) {
    Bind(wxEVT_TIMER, &RecoveryKeeper::OnTimer, this);
    // Each change puts the write off again: a burst of typing costs one write.
    m_editor->SetChangeWatcher([this] { m_timer.StartOnce(kDelayMs); });
    // The editor goes with the main window, at the program's normal end: unsaved text is not
    // kept past it (closing does not ask about it either).
    m_editor->Bind(wxEVT_DESTROY, &RecoveryKeeper::OnEditorDestroyed, this);
    KeepNow();
}

RecoveryKeeper::~RecoveryKeeper() {
    m_timer.Stop();
    if (!m_editor) return;
    m_editor->SetChangeWatcher(nullptr);
    m_editor->Unbind(wxEVT_DESTROY, &RecoveryKeeper::OnEditorDestroyed, this);
}

void RecoveryKeeper::OnEditorDestroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != m_editor) return;
    m_timer.Stop();
    m_editor = nullptr;
    RemoveRecoveryFile();
}

void RecoveryKeeper::KeepNow() {
    m_timer.Stop();
    if (!m_editor) return;
    if (m_editor->IsDocModified()) {
        // The raw bytes: all of the text, NUL characters included.
        const wxCharBuffer raw = m_editor->GetTextRaw();
        WriteRecoveryFile(std::string(raw.data(), raw.length()));
    } else {
        RemoveRecoveryFile();
    }
}

void RecoveryKeeper::OnTimer(wxTimerEvent&) {
    KeepNow();
}
