/*
 * Connects the desktop's media controls to whichever window g_parent points to. A command looks up
 * that window, calls its method and asks for an update; MediaStateChanged queues SendState, which
 * hands the window's current state to g_controls. Updates go out only between StartMediaKeys and
 * StopMediaKeys.
 */
#include "ui/common/media_keys.h"

#include <memory>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "ui/common/vox_delivery.h"

namespace {

std::unique_ptr<MediaControls> g_controls;
// True while a SendState is queued, so several changes within one event lead to a single update.
bool g_updatePending = false;

MediaSteered* Target() {
    // Looked up on each use because g_parent can change; null when it is no MediaSteered.
    return dynamic_cast<MediaSteered*>(g_parent);
}

// A command runs after the bus call that asked for it, like a click's handler.
void Steer(void (MediaSteered::*command)()) {
    if (MediaSteered* target = Target()) (target->*command)();
    MediaStateChanged();
}

void SendState() {
    // Cleared before anything else, so that a change reported during the update queues another and
    // an early return doesn't block later ones.
    g_updatePending = false;
    if (!g_controls) return;
    MediaSteered* target = Target();
    g_controls->Update(target ? target->CurrentMediaState() : MediaState());
}

}  // namespace

void StartMediaKeys() {
    if (g_controls) return;
    MediaCommands commands;
    commands.play = [] { Steer(&MediaSteered::MediaPlay); };
    commands.pause = [] { Steer(&MediaSteered::MediaPause); };
    commands.playPause = [] {
        MediaSteered* target = Target();
        if (!target) return;
        const bool playing = target->CurrentMediaState().status == MediaState::Status::Playing;
        Steer(playing ? &MediaSteered::MediaPause : &MediaSteered::MediaPlay);
    };
    commands.stop = [] { Steer(&MediaSteered::MediaStop); };
    commands.next = [] { Steer(&MediaSteered::MediaNext); };
    commands.previous = [] { Steer(&MediaSteered::MediaPrevious); };
    commands.raise = [] {
        if (auto* window = dynamic_cast<wxTopLevelWindow*>(g_parent)) {
            window->Show();
            window->Raise();
        }
    };
    g_controls = CreateMprisControls("parlance", "org.parlance.Parlance", std::move(commands));
    MediaStateChanged();
}

void StopMediaKeys() {
    g_controls.reset();
}

void MediaStateChanged() {
    if (!g_controls || g_updatePending || !wxTheApp) return;
    g_updatePending = true;
    wxTheApp->CallAfter([] { SendState(); });
}
