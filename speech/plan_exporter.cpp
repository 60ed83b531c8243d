#include "speech/plan_exporter.h"

#include <algorithm>
#include <memory>

#include "platform/audio_file.h"
#include "speech/audio_estimate.h"
#include "speech/plan_audio.h"
#include "speech/plan_walk.h"
#include "speech/subtitles.h"

namespace {

// An export is said in parts side by side from this many characters on; parts are this long.
constexpr size_t kPartsFrom = 1500;
constexpr size_t kShortestPart = 1000;
constexpr size_t kLongestPart = 8000;
// Fewer characters than this for each said step on average: too many parts to be worth it.
constexpr size_t kShortestStep = 100;

}  // namespace

ExportOutcome PlanExporter::LastWrite() const {
    std::lock_guard<std::mutex> lock(outcome_mutex_);
    return last_;
}

bool PlanExporter::PlanPieces(const SpeechPlan& plan, const EngineSetup::VoiceSpeed& user,
                              const std::vector<int>& said_at, int processes,
                              std::vector<ExportPiece>* pieces,
                              std::vector<EngineSetup::Tagged>* settings,
                              std::vector<int>* piece_at) {
    size_t total = 0, says = 0;
    PlanVisit count;
    count.say = [&](size_t k, bool) {
        total += plan.steps[k].text.size();
        ++says;
        return true;
    };
    WalkPlan(plan, count);
    // A short text gains nothing from more processes; one made of many tiny tagged pieces would
    // spend its time starting them.
    if (total < kPartsFrom || says * kShortestStep > total) return false;
    // A few parts for each process even out their lengths; a part's audio waiting its turn stays
    // small.
    const size_t target = std::clamp<size_t>(total / (4 * static_cast<size_t>(processes)),
                                             kShortestPart, kLongestPart);
    size_t spoken = 0;
    PlanVisit visit;
    visit.setting = [&](size_t, const SpeechStep& step) { setup_.Take(step, user); };
    visit.pause = [&](size_t, int milliseconds) {
        ExportPiece piece;
        piece.silence = static_cast<int64_t>(sample_rate_) * milliseconds / 1000;
        pieces->push_back(piece);
        settings->push_back(setup_.TaggedNow());
        piece_at->push_back(0);
        return true;
    };
    visit.say = [&](size_t k, bool closing) {
        if (!engine_.CanSynthesizeInChild()) return false;
        const SpeechStep& step = plan.steps[k];
        std::vector<size_t> cuts = SentenceCuts(step.text, target);
        cuts.push_back(step.text.size());
        size_t from = 0;
        for (size_t cut : cuts) {
            ExportPiece piece;
            piece.text = std::u32string_view(step.text).substr(from, cut - from);
            // Every cut follows a sentence's end, whose pause the part keeps.
            piece.closing = cut < step.text.size() || closing;
            pieces->push_back(piece);
            settings->push_back(setup_.TaggedNow());
            piece_at->push_back(said_at[k] + static_cast<int>(from));
            from = cut;
            ++spoken;
        }
        return true;
    };
    return WalkPlan(plan, visit) && spoken >= 2;
}

void PlanExporter::Write(uint64_t generation, const SpeechPlan& plan, const std::string& path,
                         int flags, int processes) {
    auto current = [&] { return generation_.Current(generation); };
    setup_.BeginPlan();
    setup_.ApplyUser();
    // A file keeps the voice and speed it started with; only the text's own tags change them.
    const EngineSetup::VoiceSpeed user = setup_.User();
    ExportOutcome outcome;
    outcome.generation = generation;
    outcome.path = path;
    // Audio that would pass the format's limit even by a low estimate is refused before any
    // of it is made; a text near the limit goes ahead and the writer stops it if it must.
    const AudioFileFormat& format = AudioFileFormatForPath(path);
    std::unique_ptr<AudioFileWriter> writer;
    if (format.maxFileBytes && format.bytesPerSample &&
        LowestSampleEstimate(plan, user.wpm, EngineSetup::kSlowestWpm, EngineSetup::kFastestWpm,
                             sample_rate_) *
                static_cast<uint64_t>(format.bytesPerSample) >
            format.maxFileBytes)
        outcome.error = AudioLimitText(format);
    else
        writer = CreateAudioFileWriter(path, sample_rate_, format, &outcome.error);
    bool ok = writer != nullptr;
    const bool subtitles = WantsSubtitles(flags);
    const SaidText said = JoinSaidText(plan, subtitles);
    WordTimeline timeline(said.text);
    int64_t written = 0;     // samples in the file so far
    int64_t step_start = 0;  // where the Say step being synthesised begins
    int step_at = 0;         // and where its text begins in `said`
    auto write = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
        if (subtitles)
            for (const EngineWord& w : words)
                timeline.Report(step_at + w.position, w.length, step_start + w.sample);
        written += count;
        return current() && writer->Write(samples, static_cast<size_t>(count));
    };
    // A long text is cut at sentence ends into parts said side by side by copies of this
    // process (the engine is not thread-safe), and written in order.
    std::vector<ExportPiece> pieces;
    std::vector<EngineSetup::Tagged> piece_settings;
    std::vector<int> piece_at;
    if (ok && processes > 1 &&
        PlanPieces(plan, user, said.at, processes, &pieces, &piece_settings, &piece_at)) {
        ExportRun run;
        run.processes = processes;
        run.prepare = [&](size_t i) {
            setup_.SetTagged(piece_settings[i]);
            setup_.Apply(user);
        };
        run.synthesize = [&](size_t i, const SpeechEngine::ChunkFunction& chunk) {
            return engine_.Synthesize(std::u32string(pieces[i].text), pieces[i].closing, chunk);
        };
        size_t writing = pieces.size();
        run.write = [&](size_t i, const short* samples, int count,
                        const std::vector<EngineWord>& words) {
            if (i != writing) {
                writing = i;
                step_start = written;
                step_at = piece_at[i];
            }
            return write(samples, count, words);
        };
        run.keep_going = current;
        // A join of encoded parts is seamless where the part before it ends in a pause of its
        // own, which takes the next part's encoder delay; a part that runs on into the next
        // (a tag within a sentence) is handed over as samples instead.
        bool pauses_at_joins = true;
        for (size_t i = 0; i + 1 < pieces.size(); ++i)
            pauses_at_joins = pauses_at_joins && (pieces[i].text.empty() || pieces[i].closing);
        if (writer->TakesParts() && pauses_at_joins) {
            // MP3 and Opus: each part is encoded by the process that says it, and joined here.
            run.encoder = [&](size_t i, std::string* error) {
                return writer->NewPartEncoder(i + 1 == pieces.size(), error);
            };
            run.write_encoded = [&](size_t i, const char* bytes, size_t size,
                                    const std::vector<EngineWord>& words) {
                if (i != writing) {
                    writing = i;
                    step_start = written;
                    step_at = piece_at[i];
                }
                if (subtitles)
                    for (const EngineWord& w : words)
                        timeline.Report(step_at + w.position, w.length, step_start + w.sample);
                return current() && writer->WritePart(bytes, size);
            };
            run.end_encoded = [&](size_t, int64_t length) {
                written += length;
                return current() && writer->EndPart(length);
            };
        }
        for (const ExportPiece& piece : pieces) outcome.parts += piece.text.empty() ? 0 : 1;
        std::string failure;
        ok = RunExportPieces(pieces, run, &failure);
        if (!ok && !failure.empty() && writer->Error().empty()) outcome.error = failure;
    } else {
        setup_.BeginPlan();
        setup_.Apply(user);
        PlanVisit visit;
        visit.setting = [&](size_t, const SpeechStep& step) { setup_.Take(step, user); };
        visit.pause = [&](size_t, int milliseconds) {
            ok = SaySilence(sample_rate_, milliseconds, write);
            return ok && current();
        };
        visit.say = [&](size_t k, bool closing) {
            step_start = written;
            step_at = said.at[k];
            ok = engine_.Synthesize(plan.steps[k].text, closing, write);
            return ok && current();
        };
        if (ok) WalkPlan(plan, visit);
    }
    if (!ok && outcome.error.empty()) outcome.error = engine_.TakeFailure();
    if (!ok && writer && outcome.error.empty()) outcome.error = writer->Error();
    const bool finished = generation_.FinishIfCurrent(generation, [&] {
        if (ok) {
            ok = writer->Finish();
            outcome.error = writer->Error();
        }
        // Subtitles go beside a complete file only; a failed one leaves the audio as it is.
        if (ok && subtitles)
            WriteSubtitlesBeside(path, flags, said.text, timeline.Words(), written, sample_rate_);
    });
    if (!finished) return;  // the writer's destructor removes the partial file
    writer.reset();         // a failed file is gone before anyone hears of the failure
    if (!ok && outcome.error.empty()) outcome.error = "the speech engine stopped";
    outcome.complete = ok;
    {
        std::lock_guard<std::mutex> lock(outcome_mutex_);
        last_ = outcome;
    }
    // Callers wait for the end of the file; a file that could not be written ends too.
    notify_(generation, ReadingEvent::End, 0, 0);
}
