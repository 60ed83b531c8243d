/*
 * Registers a window as g_parent and logs its events; Count and Words rescan that log, so clearing
 * it restarts both.
 */
#include "tests/speech/speech_recorder.h"

#include <wx/thread.h>

SpeechRecorder::SpeechRecorder() : wxFrame(nullptr, wxID_ANY, "speech recorder") {
    Bind(VOX_EVENT_ID_ALL, &SpeechRecorder::OnVox, this);
    g_parent = this;
}

SpeechRecorder::~SpeechRecorder() {
    // Leaves g_parent alone if another window has since taken it over.
    if (g_parent == this) g_parent = nullptr;
}

void SpeechRecorder::OnVox(VoxEvent& event) {
    // Once set, stays set even when events is cleared.
    if (!wxThread::IsMain()) off_gui_thread = true;
    events.push_back({event.kind, event.pos, event.len});
}

int SpeechRecorder::Count(int kind) const {
    int n = 0;
    for (const Heard& h : events) n += h.kind == kind;
    return n;
}

std::vector<Heard> SpeechRecorder::Words() const {
    std::vector<Heard> words;
    for (const Heard& h : events)
        if (h.kind == 1) words.push_back(h);
    return words;
}
