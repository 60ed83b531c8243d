#include "speech/clsmactts.h"

#include <wx/app.h>

#include "speech/vox_event.h"

// Placeholder channel: no engine yet. It reports the end of every text at once so the windows
// that drive it work; the streaming espeak-ng channel replaces this file.

clsmactts clsvoice;

int WordsPerMinuteForSpeed(int speed) { return speed >= 0 ? 160 + 20 * speed : 160 + 10 * speed; }

clsmactts::clsmactts() { GetVoicesInfo(); }
clsmactts::~clsmactts() { delete voices; }

void clsmactts::GetVoicesInfo() {
    if (!voices) voices = new VoiceList;
}

void clsmactts::SetVoice(int) {}
void clsmactts::SetRate(int) {}

void clsmactts::Speak(wxString, int) {
    if (wxTheApp) wxTheApp->CallAfter([] { DeliverVoxEvent(2, 0, 0); });
}

void clsmactts::Write(wxString, wxString, int) {
    if (wxTheApp) wxTheApp->CallAfter([] { DeliverVoxEvent(2, 0, 0); });
}

void clsmactts::Pause() {}
void clsmactts::Resume() {}
void clsmactts::Stop() {}
