#!/usr/bin/env python3
"""Measures Piper (piper-tts) in process, for the design of a Piper engine.

    piper_bench.py load MODEL                 import and model load times, RSS after load
    piper_bench.py latency MODEL              time to the first audio chunk, warm voice
    piper_bench.py export MODEL TEXT WAV [I N] the I-th of N sentence-aligned parts to WAV
    piper_bench.py align MODEL PATCHED        alignments of a patched model against its audio

Run it with the Python of the virtual environment that holds piper-tts (and onnx for align).
"""

import importlib.machinery
import importlib.util
import os
import re
import resource
import statistics
import sys
import time
import wave

import numpy as np

REPEATS = 10
HERE = os.path.dirname(os.path.abspath(__file__))


def bench_texts():
    """The texts of bench/run, so these figures compare with the other engines'."""
    loader = importlib.machinery.SourceFileLoader("bench_run", os.path.join(HERE, "..", "run"))
    module_spec = importlib.util.spec_from_loader("bench_run", loader)
    module = importlib.util.module_from_spec(module_spec)
    loader.exec_module(module)
    return module


def peak_rss_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def cpu_seconds():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def limit_threads():
    """Gives onnxruntime's sessions PIPER_BENCH_THREADS intra-op threads (unset or 0: its own
    default, which pins a thread to every core of the machine whatever the affinity)."""
    import onnxruntime
    threads = int(os.environ.get("PIPER_BENCH_THREADS", "0"))
    if not threads or getattr(onnxruntime, "_bench_limited", False):
        return
    plain = onnxruntime.InferenceSession

    def limited(model, sess_options=None, **kwargs):
        sess_options = sess_options or onnxruntime.SessionOptions()
        sess_options.intra_op_num_threads = threads
        sess_options.inter_op_num_threads = 1
        return plain(model, sess_options=sess_options, **kwargs)

    onnxruntime.InferenceSession = limited
    onnxruntime._bench_limited = True


def load_voice(model, config=None):
    from piper import PiperVoice
    limit_threads()
    return PiperVoice.load(model, config_path=config)


def thread_count():
    return len(os.listdir("/proc/self/task"))


def split_sentences(text):
    """Sentence ends as espeak-ng sees them in this text: . ? ! followed by space."""
    return [s for s in re.split(r"(?<=[.?!])\s+", text) if s.strip()]


def cmd_load(model):
    start = time.monotonic()
    from piper import PiperVoice
    imported = time.monotonic() - start
    limit_threads()
    times = []
    for _ in range(3):
        start = time.monotonic()
        voice = PiperVoice.load(model)
        times.append(time.monotonic() - start)
        if len(times) == 1:
            rss_one = peak_rss_mb()
    start = time.monotonic()
    next(iter(voice.synthesize("Hello.")))
    first_synth = time.monotonic() - start
    print("import piper %.3f s; load first %.3f s, then %s s; first 'Hello.' %.3f s; "
          "peak RSS after one load %.0f MB, after three and a sentence %.0f MB" %
          (imported, times[0], ", ".join("%.3f" % t for t in times[1:]), first_synth, rss_one,
           peak_rss_mb()))


def first_chunk(voice, text):
    start = time.monotonic()
    chunk = next(iter(voice.synthesize(text)))
    return time.monotonic() - start, chunk


def cmd_latency(model):
    voice = load_voice(model)
    first_chunk(voice, "Warm up.")
    print("threads in the process: %d, CPUs allowed: %d" % (thread_count(),
                                                            len(os.sched_getaffinity(0))))
    run = bench_texts()
    ten = run.text_of_words(10)
    long_text = run.text_of_chars(400000)
    runs = [first_chunk(voice, ten)[0] for _ in range(7)]
    print("10 words %r: first chunk median %.1f ms (min %.1f, max %.1f) of %d" %
          (ten.strip(), statistics.median(runs) * 1000, min(runs) * 1000, max(runs) * 1000,
           len(runs)))
    # synthesize() phonemizes the whole text before its first chunk, so the long text is
    # measured both ways: handed over whole, and cut into sentences first.
    start = time.monotonic()
    sentences = split_sentences(long_text)
    cut = time.monotonic() - start
    runs = [first_chunk(voice, sentences[0])[0] + cut for _ in range(7)]
    print("400,000 characters cut into %d sentences (%.1f ms), first sentence: first chunk "
          "median %.1f ms" % (len(sentences), cut * 1000, statistics.median(runs) * 1000))
    whole = [first_chunk(voice, long_text)[0] for _ in range(2)]
    print("400,000 characters handed to synthesize() whole: first chunk %s ms" %
          ", ".join("%.0f" % (t * 1000) for t in whole))
    print("peak RSS %.0f MB" % peak_rss_mb())


def cmd_export(model, text_path, wav_path, part=0, parts=1):
    wall0, cpu0 = time.monotonic(), cpu_seconds()
    voice = load_voice(model)
    with open(text_path, encoding="utf-8") as f:
        sentences = split_sentences(f.read())
    share = len(sentences) // parts
    mine = sentences[part * share:(part + 1) * share if part < parts - 1 else None]
    samples = 0
    with wave.open(wav_path, "wb") as out:
        out.setframerate(voice.config.sample_rate)
        out.setsampwidth(2)
        out.setnchannels(1)
        for sentence in mine:
            for chunk in voice.synthesize(sentence):
                out.writeframes(chunk.audio_int16_bytes)
                samples += len(chunk.audio_float_array)
    wall, cpu = time.monotonic() - wall0, cpu_seconds() - cpu0
    audio = samples / voice.config.sample_rate
    print("part %d/%d: %d sentences, audio %.1f s, wall %.2f s, cpu %.2f s, RTF %.4f, "
          "peak RSS %.0f MB, %d bytes" % (part + 1, parts, len(mine), audio, wall, cpu,
                                          wall / audio, peak_rss_mb(),
                                          os.path.getsize(wav_path)))


def levels_db(audio, rate, frame_ms=5):
    """Level of each 5 ms frame in dB against the loudest frame."""
    frame = int(rate * frame_ms / 1000)
    count = len(audio) // frame
    rms = np.sqrt(np.mean(audio[:count * frame].reshape(count, frame) ** 2, axis=1) + 1e-12)
    return 20 * np.log10(rms / max(rms.max(), 1e-9)), frame / rate


def onset_after_pause(levels, step, begin, end, threshold_db=-30, least_ms=15):
    """Speech onset after the pause in [begin, end) s: the frame after the longest run of
    frames below the threshold there (the comma's silence, not a stop's closure)."""
    lo, hi = int(begin / step), min(int(end / step), len(levels))
    best, run_start, best_end = 0, None, None
    for i in range(lo, hi + 1):
        quiet = i < hi and levels[i] <= threshold_db
        if quiet and run_start is None:
            run_start = i
        elif not quiet and run_start is not None:
            if i - run_start > best:
                best, best_end = i - run_start, i
            run_start = None
    if best_end is None or best * step * 1000 < least_ms:
        return None
    return best_end * step


def word_starts(voice, chunk, words):
    """Start (s) of each word in a chunk, two ways: the first sample of the word's first
    phoneme id, and the first sample of the pad id before it. Each word's own phonemes
    (phonemized alone) are found in turn in the chunk's phonemes."""
    rate = voice.config.sample_rate
    align = chunk.phoneme_alignments
    id_times = np.concatenate([[0], np.cumsum(chunk.phoneme_id_samples)]) / rate
    first_id, n = [], 0
    for a in align:
        first_id.append(n)
        n += len(a.phoneme_ids)
    phon = [a.phoneme for a in align]
    starts, pos = [], 0
    for w in words:
        own = [p for s in voice.phonemize(w) for p in s if p not in " ,.?!;:"]
        while pos < len(phon) and (not own or phon[pos] != own[0]):
            pos += 1
        if pos >= len(phon):
            starts.append(None)
            continue
        k = first_id[pos]
        exact = phon[pos:pos + len(own)] == own
        starts.append((id_times[k], id_times[max(k - 1, 0)], exact))
        pos += len(own)
    return starts


def cmd_align(model, patched):
    for path in (model, patched):
        start = time.monotonic()
        voice = load_voice(path, model + ".json")
        chunk = next(iter(voice.synthesize("Hello.", include_alignments=True)))
        print("%s: load %.2f s, alignments %s" % (
            os.path.basename(path), time.monotonic() - start,
            "present" if chunk.phoneme_id_samples is not None else "absent"))
    rate = voice.config.sample_rate
    print("one-word sentences: sum of per-id samples against chunk samples")
    for word in ("Hello.", "Yes.", "Tomorrow.", "Strength.", "Parliament."):
        chunk = next(iter(voice.synthesize(word, include_alignments=True)))
        ids, per = chunk.phoneme_ids, chunk.phoneme_id_samples
        print("  %-12s ids %d, per-id counts %d, sum %d, audio %d, difference %d samples; "
              "phonemes %s" % (word, len(ids), len(per), int(per.sum()),
                               len(chunk.audio_float_array),
                               int(per.sum()) - len(chunk.audio_float_array),
                               "".join(chunk.phonemes)))
    print("sentences with commas: word starts from alignments against onsets in the audio")
    # the voices draw noise, so every sentence is synthesized several times
    errors, printed = {"phoneme": [], "pad": [], "middle": []}, 0
    for text in ("Well, yes, it is.", "Red, green, blue, and yellow.",
                 "First, the reader waits; then, it speaks.", "Stop, listen, and repeat.",
                 "After the storm, the harbour was quiet, and the boats came home.") * REPEATS:
        chunk = next(iter(voice.synthesize(text, include_alignments=True)))
        tokens = re.findall(r"[A-Za-z']+[,;]?", text)
        words = [t.rstrip(",;") for t in tokens]
        starts = word_starts(voice, chunk, words)
        levels, step = levels_db(chunk.audio_float_array, rate)
        # the first word and each word after a comma follow silence, so each has an onset
        # of its own in the audio to compare with
        after_pause = [0] + [i + 1 for i, t in enumerate(tokens[:-1]) if t[-1] in ",;"]
        row = []
        for i in after_pause:
            if starts[i] is None:
                row.append("%s unmapped" % words[i])
                continue
            phoneme, pad, _ = starts[i]
            prev = starts[i - 1][0] if i > 0 and starts[i - 1] else 0.0
            if i == 0:
                onset = next((k * step for k, l in enumerate(levels) if l > -30), None)
            else:
                onset = onset_after_pause(levels, step, prev, phoneme + 0.15)
            if onset is None:
                row.append("%s no onset" % words[i])
                continue
            errors["phoneme"].append(phoneme - onset)
            errors["pad"].append(pad - onset)
            errors["middle"].append((pad + phoneme) / 2 - onset)
            row.append("%s %+.0f/%+.0f" % (words[i], (phoneme - onset) * 1000,
                                           (pad - onset) * 1000))
        exact = sum(1 for s in starts if s and s[2])
        if printed >= 5:
            continue
        printed += 1
        print("  %-50s mapped %d/%d (phonemes alike alone and in the sentence: %d); ms from onset, first phoneme/pad before: %s" % (
            text, sum(s is not None for s in starts), len(words), exact, ", ".join(row)))
    for way, got in errors.items():
        if got:
            size = [abs(e) for e in got]
            print("  word start = %s: |start - onset| median %.1f ms, 90th percentile %.1f ms, "
                  "max %.1f ms, mean %+.1f ms, within 50 ms %d/%d (%d sentences x %d)" % (
                      {"phoneme": "first phoneme id", "pad": "pad id before it",
                       "middle": "middle of that pad"}[way],
                      statistics.median(size) * 1000, np.percentile(size, 90) * 1000,
                      max(size) * 1000, statistics.mean(got) * 1000, sum(e <= 0.05 for e in size), len(size), 5, REPEATS))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "export" and len(args) == 5:
        args = args[:3] + [int(args[3]), int(args[4])]
    {"load": cmd_load, "latency": cmd_latency, "export": cmd_export,
     "align": cmd_align}[command](*args)


if __name__ == "__main__":
    main()
