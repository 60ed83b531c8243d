/*
 * Keeps the voice catalogue and the installed voices on disk, and brings both from the hub through
 * a helper process run in Piper's Python environment. Each download passes through Fetch, which
 * turns the helper's output lines into an outcome; the callers then check the part file and rename
 * it into place. Install builds on this: it downloads model and configuration, moves the model,
 * patches a copy for word timings and moves the configuration last. The order of those moves is
 * what decides when a voice counts as installed. The downloads and the patch share one child
 * runner, so one Cancel reaches whichever is running.
 */
#include "platform/piper/piper_voice_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/piper/piper_lock.h"
#include "platform/piper/piper_paths.h"
#include "platform/piper/piper_setup.h"

namespace fs = std::filesystem;

const char* const PiperVoiceStore::kRepository = "rhasspy/piper-voices";

namespace {

PiperOutcome Outcome(PiperOutcome::Kind kind, std::string message) {
    PiperOutcome outcome;
    outcome.kind = kind;
    outcome.message = std::move(message);
    return outcome;
}

bool ReadWhole(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream read;
    read << in.rdbuf();
    *text = read.str();
    return true;
}

// Gives -1 for a path that is missing or not a regular file, so ">= 0" serves as an existence test
// and an empty file still counts as there.
long long FileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::string CatalogueFolder() {
    const std::string data = ParlanceDataFolder();
    return data.empty() ? data : data + "/piper-catalogue";
}

// The leading dot keeps this folder out of Installed(). It lies inside the voice folder so that
// finished parts can be renamed into place, which works only within one file system.
std::string PartialFolder() {
    return PiperVoiceFolder() + "/.partial";
}

PiperOutcome NoEngine() {
    return Outcome(PiperOutcome::Kind::NoEngine, PiperStateMessage(PiperState::NotInstalled));
}

// Patches the model to report how many samples each phoneme takes: into a hidden name, then
// renamed, so a half-written patch is never used.
bool PatchForAlignments(ChildLines& child, const std::string& key, std::string* why,
                        bool* cancelled) {
    // The patch reads the model from its final place in the voice folder, so Install must have
    // moved it there first. The voice's configuration is not needed.
    const std::string aligned = PiperAlignedModel(key);
    std::error_code ec;
    fs::create_directories(fs::path(aligned).parent_path(), ec);
    // The process number keeps two programs patching the same voice from writing to one file.
    const std::string part = aligned + ".part-" + std::to_string(::getpid());
    std::string said;
    // Each line overwrites the one before, so `said` ends as the last line printed, which becomes
    // the reason shown to the user and written to the note.
    const ChildLines::Result run =
        child.Run({PiperPython(), "-m", "piper.patch_voice_with_alignment",
                   PiperVoiceFolder() + "/" + key + ".onnx", "--output", part},
                  [&](const std::string& line) { said = line; });
    *cancelled = run.cancelled;
    const std::string note = PiperUnpatchableNote(PiperVoiceFolder(), key);
    // An exit code of 0 is not enough: a missing or empty output file also counts as a failed
    // patch.
    if (run.started && run.exitCode == 0 && FileSize(part) > 0) {
        fs::rename(part, aligned, ec);
        if (!ec) {
            // A note from an earlier failed attempt no longer holds once a patched copy exists.
            fs::remove(note, ec);
            return true;
        }
    }
    // Also reached when the patch succeeded but the rename failed, so the part file is cleared in
    // both cases.
    fs::remove(part, ec);
    *why = run.started ? said : run.error;
    // The voice itself is at fault only when the patch ran and refused it: the speaker lists
    // then say that it marks whole sentences.
    if (run.started && !run.cancelled) std::ofstream(note) << *why << "\n";
    return false;
}

}  // namespace

std::vector<std::string> PiperVoiceStore::Installed() {
    std::vector<std::string> keys;
    const std::string folder = PiperVoiceFolder();
    if (folder.empty()) return keys;
    std::error_code ec;
    // The increment that takes an error code is used so that a folder that fails while being read
    // ends the loop instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string suffix = ".onnx.json";
        // The size test demands at least one character before the suffix, and also keeps the
        // subtraction in compare from wrapping round on short names.
        if (name.size() <= suffix.size() || name[0] == '.' ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string key = name.substr(0, name.size() - suffix.size());
        // A configuration whose model is gone is not a voice.
        if (FileSize(folder + "/" + key + ".onnx") >= 0) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The key is checked before it becomes part of a path. Installed() takes keys from file names
// without that check.
bool PiperVoiceStore::IsInstalled(const std::string& key) {
    const std::string folder = PiperVoiceFolder();
    return !folder.empty() && IsVoiceKey(key) && FileSize(folder + "/" + key + ".onnx") >= 0 &&
           FileSize(folder + "/" + key + ".onnx.json") >= 0;
}

std::string PiperVoiceStore::CataloguePath() {
    const std::string folder = CatalogueFolder();
    return folder.empty() ? folder : folder + "/voices.json";
}

bool PiperVoiceStore::LoadCatalogue(std::vector<CatalogueVoice>* voices, std::string* error) const {
    std::string json;
    if (!ReadWhole(CataloguePath(), &json)) {
        if (error) *error = "the voice catalogue has not been fetched yet";
        voices->clear();
        return false;
    }
    return ParseCatalogue(json, voices, error);
}

// Age is taken from the file's modification time. With `seconds` at 3600 a file 3599 seconds old
// is fresh and one of 3600 is not; a time in the future, as after the clock was set back, counts
// as stale.
bool PiperVoiceStore::CatalogueFresh(long seconds) const {
    struct stat st;
    if (::stat(CataloguePath().c_str(), &st) != 0) return false;
    const std::time_t now = std::time(nullptr);
    return now >= st.st_mtime && now - st.st_mtime < seconds;
}

// The helper reports by lines: "got N" for the bytes so far, "md5 H" for the digest, "error KIND
// TEXT" for a failure. Only a run that exits with 0 and has named a digest is Done; comparing that
// digest with the catalogue's is left to the caller.
PiperOutcome PiperVoiceStore::Fetch(const std::string& path, const std::string& dest,
                                    long long size, const std::function<void(long long)>& got,
                                    std::string* md5) {
    if (!PiperSetup::EnvironmentReady()) return NoEngine();
    const std::string helper = PiperHelperFile("parlance_hub_fetch.py");
    if (helper.empty())
        return Outcome(PiperOutcome::Kind::Failed,
                       "The download helper (parlance_hub_fetch.py) is not beside the program.");
    std::vector<std::string> argv = {PiperPython(), helper, kRepository, path, dest};
    // The size is an optional last argument: the catalogue and the model cards are fetched with 0,
    // and the helper is then given none.
    if (size > 0) argv.push_back(std::to_string(size));
    std::string errorKind, errorText, last;
    // Cleared first, because an empty digest after the run is how a helper that never finished its
    // report is recognised.
    md5->clear();
    const ChildLines::Result run = m_child.Run(argv, [&](const std::string& line) {
        last = line;
        if (line.rfind("got ", 0) == 0) {
            if (got) got(std::atoll(line.c_str() + 4));
        } else if (line.rfind("md5 ", 0) == 0) {
            *md5 = line.substr(4);
        } else if (line.rfind("error ", 0) == 0) {
            // The kind starts at index 6, behind "error ". In "error disk no space" the next blank
            // is at 10, so the kind is the 4 characters "disk" and the text "no space". Without a
            // second blank the whole rest is the kind.
            const size_t space = line.find(' ', 6);
            errorKind = line.substr(6, space == std::string::npos ? space : space - 6);
            errorText = space == std::string::npos ? std::string() : line.substr(space + 1);
        }
    });
    const std::string file = fs::path(path).filename().string();
    // Tested before the signal: a cancelled child is killed, and would otherwise be reported as a
    // download cut off.
    if (run.cancelled) return Outcome(PiperOutcome::Kind::Cancelled, "Cancelled.");
    if (!run.started)
        return Outcome(PiperOutcome::Kind::Failed, "Cannot start the download: " + run.error);
    if (run.signal != 0)
        return Outcome(PiperOutcome::Kind::Failed,
                       "The download of " + file + " was cut off; the next try resumes it.");
    if (errorKind == "network")
        return Outcome(PiperOutcome::Kind::Network,
                       "The voice hub could not be reached: check the network connection and "
                       "try again. (" +
                           errorText + ")");
    if (errorKind == "disk")
        return Outcome(PiperOutcome::Kind::DiskFull,
                       "The disk is full: there is no room for " + file + " in " +
                           fs::path(dest).parent_path().string() + ".");
    if (errorKind == "missing")
        return Outcome(PiperOutcome::Kind::Failed,
                       "The voice hub does not have " + file + " (" + errorText + ").");
    // Catches the error kinds not handled above. Without an error line the last line printed
    // stands in for the reason.
    if (run.exitCode != 0 || md5->empty())
        return Outcome(PiperOutcome::Kind::Failed, "The download of " + file + " failed: " +
                                                       (errorText.empty() ? last : errorText));
    return Outcome(PiperOutcome::Kind::Done, std::string());
}

// The new catalogue is parsed before it replaces the kept one, so a fetch that fails or brings an
// unusable or empty list leaves the old catalogue in force.
PiperOutcome PiperVoiceStore::FetchCatalogue() {
    const std::string folder = CatalogueFolder();
    if (folder.empty()) return Outcome(PiperOutcome::Kind::Failed, "HOME is not set.");
    m_child.Reset();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string part = CataloguePath() + ".part-" + std::to_string(::getpid());
    fs::remove(part, ec);
    std::string md5;
    PiperOutcome outcome = Fetch("voices.json", part, 0, nullptr, &md5);
    std::string json;
    std::vector<CatalogueVoice> voices;
    std::string why;
    if (outcome.Ok() &&
        (!ReadWhole(part, &json) || !ParseCatalogue(json, &voices, &why) || voices.empty()))
        outcome = Outcome(PiperOutcome::Kind::Failed,
                          "The voice catalogue that came is not usable" +
                              (why.empty() ? std::string(".") : ": " + why + "."));
    if (outcome.Ok()) fs::rename(part, CataloguePath(), ec);
    // After the rename this name no longer exists and the call does nothing; otherwise it clears a
    // rejected or incomplete part.
    fs::remove(part, ec);
    return outcome;
}

// Looks in the kept card first, and needs neither the network nor Piper's environment when that
// one names a licence.
PiperOutcome PiperVoiceStore::FetchLicence(const CatalogueVoice& voice, std::string* licence) {
    licence->clear();
    const std::string kept = CatalogueFolder() + "/" + voice.key + ".MODEL_CARD";
    std::string card;
    if (ReadWhole(kept, &card)) {
        *licence = LicenceFromModelCard(card);
        // A kept card that names no licence does not end the search: the card is fetched again, in
        // case it has changed.
        if (!licence->empty()) return Outcome(PiperOutcome::Kind::Done, std::string());
    }
    m_child.Reset();
    const CatalogueFile* file = voice.File("MODEL_CARD");
    if (!file)
        return Outcome(PiperOutcome::Kind::Failed,
                       "The catalogue names no model card for " + voice.key + ".");
    std::error_code ec;
    fs::create_directories(CatalogueFolder(), ec);
    const std::string part = kept + ".part-" + std::to_string(::getpid());
    fs::remove(part, ec);
    std::string md5;
    PiperOutcome outcome = Fetch(file->path, part, 0, nullptr, &md5);
    if (outcome.Ok() && ReadWhole(part, &card)) {
        // The card is kept before its licence is known, so one without a licence is stored too,
        // and the next call fetches it anew.
        fs::rename(part, kept, ec);
        *licence = LicenceFromModelCard(card);
        if (licence->empty())
            outcome = Outcome(PiperOutcome::Kind::Failed,
                              "The model card of " + voice.key + " names no licence.");
    }
    fs::remove(part, ec);
    return outcome;
}

// Runs in a fixed order: check the key and the environment, take the lock, stop early if the files
// are there, download and verify both parts, move the model, patch, move the configuration. A step
// that moves earlier may list a voice that is not complete.
PiperOutcome PiperVoiceStore::Install(const CatalogueVoice& voice,
                                      const PiperProgressFunction& progress) {
    auto report = [&](const std::string& step, double fraction) {
        if (progress) progress(PiperProgress{step, fraction});
    };
    // Must stay ahead of the path building below, as the key becomes part of several file names.
    if (!IsVoiceKey(voice.key))
        return Outcome(PiperOutcome::Kind::NotInCatalogue, "No voice is named " + voice.key + ".");
    const CatalogueFile* model = voice.File(".onnx");
    const CatalogueFile* config = voice.File(".onnx.json");
    if (!model || !config)
        return Outcome(PiperOutcome::Kind::Failed,
                       "The catalogue lacks the files of " + voice.key + ".");
    if (!PiperSetup::EnvironmentReady()) return NoEngine();
    // Done once for the whole install, not before each child: the two downloads and the patch
    // belong to one operation.
    m_child.Reset();
    const std::string folder = PiperVoiceFolder();
    const std::string partial = PartialFolder();
    std::error_code ec;
    fs::create_directories(partial, ec);
    if (ec)
        return Outcome(
            ec.value() == ENOSPC ? PiperOutcome::Kind::DiskFull : PiperOutcome::Kind::Failed,
            "Cannot make the folder " + partial + ": " + ec.message() + ".");
    // The lock file is named after the voice, so installs of different voices do not hold each
    // other up. It is taken before the installed files are looked at and held until the method
    // returns.
    PiperLock lock(partial + "/" + voice.key + ".lock");

    const std::string modelPath = folder + "/" + voice.key + ".onnx";
    const std::string configPath = modelPath + ".json";
    const std::string aligned = PiperAlignedModel(voice.key);
    // Only sizes are compared, which spares reading a large model for its checksum. When both
    // match and just the patched copy is missing, the patch alone is tried again.
    if (FileSize(modelPath) == model->size && FileSize(configPath) == config->size) {
        if (Exists(aligned)) return Outcome(PiperOutcome::Kind::Done, std::string());
        report("Preparing the word marks", 0.95);
        std::string why;
        bool cancelled = false;
        // Cancelling here leaves the voice installed, since its model and configuration were in
        // place before; a patch that fails is still Done, with the reason in the message.
        if (!PatchForAlignments(m_child, voice.key, &why, &cancelled))
            return cancelled ? Outcome(PiperOutcome::Kind::Cancelled, "Cancelled.")
                             : Outcome(PiperOutcome::Kind::Done,
                                       voice.key + " cannot report word timings (" + why +
                                           "); it marks whole sentences.");
        return Outcome(PiperOutcome::Kind::Done, std::string());
    }

    // The bytes of both files count for the progress; the model is most of them.
    const long long total = model->size + config->size;
    // Bytes of the parts already finished. Downloads fill the first 0.9 of the progress: with a
    // model of 900 bytes and a configuration of 100, half the model gives 0.9 * 450 / 1000 =
    // 0.405, and the configuration starts at 0.81.
    long long before = 0;
    struct Part {
        const CatalogueFile* file;
        std::string dest;
    };
    const Part parts[] = {{model, partial + "/" + voice.key + ".onnx"},
                          {config, partial + "/" + voice.key + ".onnx.json"}};
    for (const Part& part : parts) {
        const std::string name = fs::path(part.file->path).filename().string();
        const std::string step =
            "Downloading " + name + " (" + MegabytesText(part.file->size) + ")";
        report(step, 0.9 * static_cast<double>(before) / static_cast<double>(total));
        // A part longer than the file cannot be resumed.
        if (FileSize(part.dest) > part.file->size) fs::remove(part.dest, ec);
        std::string md5;
        const PiperOutcome fetched = Fetch(
            part.file->path, part.dest, part.file->size,
            [&](long long got) {
                // The cap keeps a count above the catalogue's size from running into the next
                // part's share.
                report(step, 0.9 * static_cast<double>(before + std::min(got, part.file->size)) /
                                 static_cast<double>(total));
            },
            &md5);
        if (fetched.kind == PiperOutcome::Kind::Cancelled) {
            // Given up on purpose: nothing of it is kept.
            fs::remove(part.dest, ec);
            return fetched;
        }
        // The part stays on disk after other failures. Its name holds no process number, so the
        // next Install finds it and can resume.
        if (!fetched.Ok()) return fetched;
        // A part that fails the check is deleted, because resuming from it would carry the wrong
        // bytes into the next try.
        if (md5 != part.file->md5 || FileSize(part.dest) != part.file->size) {
            fs::remove(part.dest, ec);
            return Outcome(PiperOutcome::Kind::Damaged,
                           "The download of " + name +
                               " does not match the catalogue's checksum, so it was not "
                               "installed; try again.");
        }
        before += part.file->size;
    }

    // The configuration goes last: until it is in place the voice is not listed.
    report("Installing " + voice.key, 0.92);
    // When a voice is replaced, its old configuration must not stand beside the new model, so it
    // goes before the rename. The patched copy was made from the old model; left there, it would
    // pass for the new one's.
    fs::remove(configPath, ec);
    fs::remove(aligned, ec);
    fs::rename(parts[0].dest, modelPath, ec);
    if (ec)
        return Outcome(
            ec.value() == ENOSPC ? PiperOutcome::Kind::DiskFull : PiperOutcome::Kind::Failed,
            "Cannot move " + voice.key + ".onnx into " + folder + ": " + ec.message());
    report("Preparing the word marks", 0.95);
    std::string note, why;
    bool cancelled = false;
    // Runs while the configuration is still among the parts, so by the time the voice is listed
    // its patched copy or its note is already there.
    if (!PatchForAlignments(m_child, voice.key, &why, &cancelled)) {
        if (cancelled) {
            // Unlike the early return above, the voice has no configuration yet, so the model just
            // moved is taken out again along with the waiting part.
            fs::remove(modelPath, ec);
            fs::remove(parts[1].dest, ec);
            return Outcome(PiperOutcome::Kind::Cancelled, "Cancelled.");
        }
        note = voice.key + " cannot report word timings (" + why + "); it marks whole sentences.";
    }
    fs::rename(parts[1].dest, configPath, ec);
    if (ec)
        return Outcome(PiperOutcome::Kind::Failed, "Cannot move " + voice.key + ".onnx.json into " +
                                                       folder + ": " + ec.message());
    fs::remove(partial + "/" + voice.key + ".lock", ec);
    report("Installed", 1.0);
    // The message of a Done outcome is not always empty: it says so when the voice marks whole
    // sentences only.
    return Outcome(PiperOutcome::Kind::Done, note);
}

// Clears everything kept under the key, downloads left half-way and the unpatchable note included.
// A note left behind would make the voice list deny word marks to the same voice installed later.
PiperOutcome PiperVoiceStore::Remove(const std::string& key) {
    if (!IsVoiceKey(key))
        return Outcome(PiperOutcome::Kind::NotInCatalogue, "No voice is named " + key + ".");
    const std::string folder = PiperVoiceFolder();
    const std::string model = folder + "/" + key + ".onnx";
    const std::string files[] = {model + ".json",
                                 model,
                                 PiperAlignedModel(key),
                                 PiperUnpatchableNote(folder, key),
                                 PartialFolder() + "/" + key + ".onnx",
                                 PartialFolder() + "/" + key + ".onnx.json"};
    // Read before anything is deleted. Either file is enough, so half a voice counts as installed;
    // if only leftovers exist they are removed and the outcome is still NotInstalled.
    const bool installed = Exists(model) || Exists(model + ".json");
    // The configuration first: the voice stops being listed before its model goes.
    for (const std::string& file : files) {
        // A file that is already gone is no error. Another failure stops the loop, and the files
        // after it stay.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            return Outcome(PiperOutcome::Kind::Failed,
                           "Cannot remove " + file + ": " + std::strerror(errno) + ".");
    }
    if (!installed) return Outcome(PiperOutcome::Kind::NotInstalled, key + " is not installed.");
    return Outcome(PiperOutcome::Kind::Done, std::string());
}

// The patch runs through the same m_child as the downloads, so this stops it as well.
void PiperVoiceStore::Cancel() {
    m_child.Cancel();
}
