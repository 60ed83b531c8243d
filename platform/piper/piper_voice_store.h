#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/piper/child_lines.h"
#include "platform/piper/piper_catalogue.h"
#include "platform/piper/piper_outcome.h"

/// Piper's voices on disk (PiperVoiceFolder()) and the catalogue they come from. Downloads run
/// in a child process of Piper's environment (huggingface_hub, with the HF_* settings of the
/// environment) that Cancel kills. A voice is installed when both K.onnx and K.onnx.json are in
/// the folder: downloads go to hidden names first and the configuration arrives last, so a
/// voice cut off half-way is never listed. Not thread-safe, except Cancel and ChildPid.
class PiperVoiceStore {
  public:
    /// The repository of the catalogue and the voices.
    static const char* const kRepository;

    /// Keys of the installed voices, sorted, voice files the user put there too.
    static std::vector<std::string> Installed();
    static bool IsInstalled(const std::string& key);
    /// Where the catalogue fetched last is kept.
    static std::string CataloguePath();

    /// The catalogue as fetched last; false when there is none (or it is unreadable).
    bool LoadCatalogue(std::vector<CatalogueVoice>* voices, std::string* error) const;
    /// Whether the catalogue kept was fetched less than `seconds` ago.
    bool CatalogueFresh(long seconds) const;
    /// Fetches the catalogue anew (kept in CataloguePath()).
    PiperOutcome FetchCatalogue();
    /// The voice's licence from its model card, fetched once and kept; NotInCatalogue-free:
    /// a card that cannot be had gives an outcome that is not Ok and an empty licence.
    PiperOutcome FetchLicence(const CatalogueVoice& voice, std::string* licence);
    /// Downloads, checks and installs the voice, then patches it to report word timings
    /// (a voice that cannot be patched is installed all the same, and the message says so).
    /// A voice installed already with the catalogue's sizes is left as it is.
    PiperOutcome Install(const CatalogueVoice& voice, const PiperProgressFunction& progress);
    /// Removes the voice's model, configuration and patched copy.
    static PiperOutcome Remove(const std::string& key);
    /// Stops a fetch or install from any thread; it ends Cancelled.
    void Cancel();
    /// The download running now (0 when none), for tests that cut one off.
    pid_t ChildPid() const { return m_child.Pid(); }

  private:
    // Fetches one file of the repository into `dest` (resuming a part there); `got` is called
    // with the bytes so far. `md5` is the whole file's digest.
    PiperOutcome Fetch(const std::string& path, const std::string& dest, long long size,
                       const std::function<void(long long)>& got, std::string* md5);

    ChildLines m_child;
};
