/*
 * Carries out the command-line requests to install and remove a Piper voice and returns the exit
 * status. Both reject a malformed name before any other work. Installing prepares the Piper
 * environment first, because the catalogue is fetched only when that is ready, then looks the name
 * up and installs the voice found. Removing turns to the catalogue only when the name is not
 * itself an installed key. Messages and progress go to standard error.
 */
#include "app/shell/voice_commands.h"

#include <cstdio>
#include <vector>

#include "platform/piper/piper_catalogue.h"
#include "platform/piper/piper_setup.h"
#include "platform/piper/piper_voice_store.h"

namespace {

// A catalogue fetched within a day is used as it is.
constexpr long kCatalogueFreshSeconds = 24 * 60 * 60;

// Steps once each, and the share done every tenth, so a log stays short.
class StderrProgress {
  public:
    void operator()(const PiperProgress& progress) {
        // A negative fraction means the share is unknown and prints the step alone; otherwise the
        // share is cut to a tenth, so 0.37 gives 3 and prints 30%.
        const int tenth = progress.fraction < 0 ? -1 : static_cast<int>(progress.fraction * 10);
        if (progress.step == m_step && tenth == m_tenth) return;
        if (progress.step != m_step || tenth > m_tenth) {
            if (tenth >= 0)
                std::fprintf(stderr, "parlance: %s: %d%%\n", progress.step.c_str(), tenth * 10);
            else
                std::fprintf(stderr, "parlance: %s\n", progress.step.c_str());
        }
        // Stored even when nothing was printed: after a fall from 30% to 20% within a step,
        // reaching 30% prints again.
        m_step = progress.step;
        m_tenth = tenth;
    }

  private:
    std::string m_step;
    // Below -1, the mark of an unknown share, so the first report prints even if its step is
    // empty.
    int m_tenth = -2;
};

int Fail(const PiperOutcome& outcome) {
    std::fprintf(stderr, "parlance: %s\n", outcome.message.c_str());
    return outcome.kind == PiperOutcome::Kind::NotInCatalogue ? 2 : 1;
}

// The catalogue: the one kept when it is fresh, else fetched; the one kept when none comes.
bool Catalogue(PiperVoiceStore& store, std::vector<CatalogueVoice>* voices) {
    std::string error;
    if (store.CatalogueFresh(kCatalogueFreshSeconds) && store.LoadCatalogue(voices, &error))
        return true;
    // Without the environment nothing is fetched: a kept catalogue of whatever age will do, and a
    // failure returns false with no message.
    if (!PiperSetup::EnvironmentReady()) return store.LoadCatalogue(voices, &error);
    std::fprintf(stderr, "parlance: fetching the voice catalogue\n");
    const PiperOutcome fetched = store.FetchCatalogue();
    if (fetched.Ok() && store.LoadCatalogue(voices, &error)) return true;
    if (store.LoadCatalogue(voices, &error)) {
        std::fprintf(stderr, "parlance: %s Using the catalogue fetched before.\n",
                     fetched.message.c_str());
        return true;
    }
    // A fetch that succeeded leaves the loading error as the one to report.
    std::fprintf(stderr, "parlance: %s\n", fetched.Ok() ? error.c_str() : fetched.message.c_str());
    return false;
}

}  // namespace

int InstallPiperVoice(const std::string& name) {
    if (!IsVoiceKey(name)) {
        std::fprintf(stderr, "parlance: --install-voice '%s' names no voice\n", name.c_str());
        return 2;
    }
    PiperSetup setup;
    if (!PiperSetup::EnvironmentReady()) {
        std::fprintf(stderr,
                     "parlance: setting up Piper, the natural voice engine (about 80 MB)\n");
        StderrProgress progress;
        // std::ref hands over this object itself, not a copy, so the last step and tenth stay in
        // one place.
        const PiperOutcome made = setup.Install(std::ref(progress));
        if (!made.Ok()) return Fail(made);
    }
    PiperVoiceStore store;
    std::vector<CatalogueVoice> voices;
    if (!Catalogue(store, &voices)) return 1;
    const CatalogueVoice* voice = FindCatalogueVoice(voices, name);
    if (!voice) {
        std::fprintf(stderr,
                     "parlance: --install-voice '%s': the voice catalogue has no voice of that "
                     "name\n",
                     name.c_str());
        return 2;
    }
    std::string licence;
    // The result is not checked: a licence that stays empty is printed as not known and does not
    // stop the installation.
    store.FetchLicence(*voice, &licence);
    std::fprintf(
        stderr, "parlance: %s, %s, %s, licence: %s\n", voice->key.c_str(),
        voice->LanguageLabel().c_str(), MegabytesText(voice->DownloadSize()).c_str(),
        licence.empty() ? "not known (its model card could not be read)" : licence.c_str());
    StderrProgress progress;
    const PiperOutcome installed = store.Install(*voice, std::ref(progress));
    if (!installed.Ok()) return Fail(installed);
    // A successful outcome can carry a message too, which is shown before the closing line.
    if (!installed.message.empty())
        std::fprintf(stderr, "parlance: %s\n", installed.message.c_str());
    std::fprintf(stderr, "parlance: %s is installed\n", voice->key.c_str());
    return 0;
}

int RemovePiperVoice(const std::string& name) {
    if (!IsVoiceKey(name)) {
        std::fprintf(stderr, "parlance: --remove-voice '%s' names no voice\n", name.c_str());
        return 2;
    }
    std::string key = name;
    if (!PiperVoiceStore::IsInstalled(key)) {
        // An alias of the catalogue names the installed key.
        PiperVoiceStore store;
        std::vector<CatalogueVoice> voices;
        Catalogue(store, &voices);
        const CatalogueVoice* voice = FindCatalogueVoice(voices, name);
        if (voice) key = voice->key;
        // Only a catalogue with entries can show that the name is unknown. With an empty list the
        // key stays as typed, and Remove decides the outcome.
        if (!voice && !voices.empty()) {
            std::fprintf(stderr,
                         "parlance: --remove-voice '%s': no voice of that name is installed or "
                         "in the voice catalogue\n",
                         name.c_str());
            return 2;
        }
    }
    const PiperOutcome removed = PiperVoiceStore::Remove(key);
    if (!removed.Ok()) return Fail(removed);
    std::fprintf(stderr, "parlance: %s is removed\n", key.c_str());
    return 0;
}
