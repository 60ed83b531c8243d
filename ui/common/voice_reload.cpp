/*
 * Carries a change of the installed voices through the running program: the speech channel
 * reloads, the chosen position in g_readerindex is settled, and then the top-level windows hear of
 * it through an event. The event only borrows the VoiceReload, so a handler must copy what it
 * wants to keep.
 */
#include "ui/common/voice_reload.h"

#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "base/globals.h"
#include "speech/clsmactts.h"
#include "ui/common/message_caption.h"

wxDEFINE_EVENT(EVT_VOICES_RELOADED, wxCommandEvent);

int ChosenVoiceAfterReload(const VoiceReload& reload, int chosen) {
    if (chosen < 0 || chosen >= static_cast<int>(reload.moved.size())) return chosen;
    return reload.Moved(chosen);
}

const VoiceReload& ReloadOf(const wxCommandEvent& event) {
    return *static_cast<const VoiceReload*>(event.GetClientData());
}

namespace {

void TakeUpReload(const VoiceReload& reload) {
    const int chosen = ChosenVoiceAfterReload(reload, g_readerindex);
    const bool named = g_readerindex >= 0 && g_readerindex < reload.before.count;
    wxString gone;
    // A negative result means the voice is gone only if the old position named one; a position of
    // -1 simply stays -1, without a message.
    if (!named || chosen >= 0) {
        g_readerindex = chosen;
    } else {
        // The name has to come from the old list, as the new one no longer has the voice.
        gone = reload.before.entries[static_cast<size_t>(g_readerindex)].name;
        g_readerindex = 0;
        clsvoice().SetVoice(g_readerindex);
    }
    // Lists are refilled before the message, so that the box stands over lists that hold
    // what it says.
    for (wxWindow* window : wxTopLevelWindows) {
        wxCommandEvent changed(EVT_VOICES_RELOADED, window->GetId());
        changed.SetEventObject(window);
        changed.SetClientData(const_cast<VoiceReload*>(&reload));
        // Each window once: a dialog's event would climb to the window that opened it.
        changed.StopPropagation();
        // Handled before this call returns, so the borrowed pointer to reload stays valid
        // throughout.
        window->ProcessWindowEvent(changed);
    }
    if (gone.empty()) return;
    const VoiceList* voices = clsvoice().voices;
    const wxString instead = voices && voices->count > 0 ? voices->entries[0].name : wxString();
    wxString message = wxString::Format(_("The voice \"%s\" is not installed any more."), gone);
    if (!instead.empty()) message += " " + wxString::Format(_("\"%s\" reads instead."), instead);
    wxMessageBox(message, MessageCaption(), wxOK | wxICON_INFORMATION);
}

}  // namespace

void ReloadVoicesEverywhere(const std::function<void()>& done) {
    clsvoice().ReloadEngineVoices([done](const VoiceReload& reload) {
        TakeUpReload(reload);
        if (done) done();
    });
}
