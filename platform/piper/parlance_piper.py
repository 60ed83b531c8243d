#!/usr/bin/env python3
"""Parlance's Piper helper: speaks one piece of text per request, with each word's first sample.

Started by the program with the Python of Piper's virtual environment; runs until its input
ends. Every message either way is a frame: a 4-byte little-endian length, then that many bytes,
the first of which says what the frame is.

In (JSON after the kind byte "J"):
  {"op": "load", "model": M, "aligned": A, "threads": N}   load voice M (A: its patched copy)
  {"op": "say", "id": I, "text": T, "length_scale": L, "speaker": S}
  {"op": "drop", "upto": I}          forget every "say" up to I not yet begun
Out:
  "V" u32 sample_rate, u32 aligned (1: words marked, 0: only the piece's start)
  "A" u32 id, u32 words, u32 samples, words x (u32 position, u32 length, u32 sample), int16s
  "E" u32 id (0xffffffff: the voice), UTF-8 message
Positions and lengths count code points of the request's text.

With --forker the helper is started with a datagram socket as its input instead, and serves the
parts of an export: each datagram is a "load" request (its threads aside) with one stream
socket passed along. The voice is loaded once (one thread), and a forked copy speaks the frames
above over the socket it was passed, the voice already loaded ("V" first): the parts share the
load's time and, copy-on-write, the voice's memory.
"""

import array
import json
import os
import re
import select
import socket
import struct
import sys
import threading

# numpy's OpenBLAS starts a thread for every core at import, which nothing here uses: they only
# cost memory, and a process with threads must not fork.
for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS"):
    os.environ.setdefault(_name, "1")

NO_ID = 0xFFFFFFFF
# Sounds at least this far below the loudest 5 ms of the piece are silence.
QUIET_DB = -30.0
# A word is heard from where its sound rises above this: a stop's burst before a vowel is quieter
# than the silence test above allows.
HEARD_DB = -40.0
FRAME_SECONDS = 0.005
# Sound that begins a word holds for most of this many frames.
SUSTAIN_FRAMES = 6
# A pause shorter than this is a stop consonant's closure, not a gap before a word.
SHORTEST_GAP = 0.015
# A pause this long within a sentence is one between words, not a stop's closure.
LONG_GAP = 0.06
# What a piece keeps after its last word's phonemes end: the fall of that word's sound, longer
# while it still sounds.
TAIL_SECONDS = 0.04
LONGEST_TAIL_SECONDS = 0.25
PUNCTUATION = set(".,;:!?¡¿—–-…\"'«»“”‘’()[]{} ")


def send(out, kind, payload):
    out.write(struct.pack("<I", len(payload) + 1) + kind + payload)
    out.flush()


def send_error(out, ident, message):
    send(out, b"E", struct.pack("<I", ident) + message.encode("utf-8", "replace"))


def read_frame(stream):
    head = stream.read(4)
    if len(head) < 4:
        return None
    (length,) = struct.unpack("<I", head)
    body = stream.read(length)
    if len(body) < length:
        return None
    return body


class Requests:
    """Requests read on a thread of their own, so that a drop reaches the queue at once."""

    def __init__(self, stream):
        self._queue = []
        self._cond = threading.Condition()
        self._ended = False
        self._running = None  # (id, onnxruntime RunOptions) of the "say" being made
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        while True:
            try:
                body = read_frame(stream)
            except OSError:
                # A program that ends with answers unread leaves a reset, not an end of input.
                break
            if body is None or body[:1] != b"J":
                break
            try:
                request = json.loads(body[1:].decode("utf-8"))
            except ValueError:
                continue
            if not isinstance(request, dict):
                continue
            with self._cond:
                if request.get("op") == "drop":
                    upto = request.get("upto", -1)
                    self._queue = [r for r in self._queue
                                   if r.get("op") != "say" or r.get("id", 0) > upto]
                    # The piece being made is not wanted either: the model stops at once.
                    if self._running and self._running[0] <= upto:
                        self._running[1].terminate = True
                else:
                    self._queue.append(request)
                self._cond.notify()
        with self._cond:
            self._ended = True
            # Nobody waits for the piece being made any more.
            if self._running:
                self._running[1].terminate = True
            self._cond.notify()

    def running(self, ident, options):
        with self._cond:
            self._running = (ident, options) if options is not None else None

    def next(self):
        with self._cond:
            while not self._queue and not self._ended:
                self._cond.wait()
            return self._queue.pop(0) if self._queue else None


def word_spans(text):
    """The words of `text` as (start, end) in code points, without the marks around them."""
    spans = []
    for match in re.finditer(r"\S+", text):
        start, end = match.start(), match.end()
        while start < end and text[start] in PUNCTUATION:
            start += 1
        while end > start and text[end - 1] in PUNCTUATION:
            end -= 1
        if start < end:
            spans.append((start, end))
    return spans


def without_trailing_blanks(phonemes):
    """The phonemes without the blanks espeak-ng leaves after a clause's last mark (";", ":",
    ","): the models hum a syllable of their own for a word boundary with no word after it."""
    end = len(phonemes)
    while end > 0 and phonemes[end - 1] == " ":
        end -= 1
    return phonemes[:end]


def groups_of(phonemes):
    """Runs of phonemes between spaces that say something: (first, end) indices."""
    groups = []
    start = None
    for i, p in enumerate(phonemes + [" "]):
        if p == " ":
            if start is not None and any(q not in PUNCTUATION for q in phonemes[start:i]):
                groups.append((start, i))
            start = None
        elif start is None:
            start = i
    return groups


class Speaker:
    def __init__(self, out, requests):
        self.out = out
        self.requests = requests
        self.voice = None
        self.aligned = False
        self.alone = {}  # a word's phoneme group count when said alone

    def load(self, request):
        self.use(*load_voice(request))

    def use(self, voice, aligned):
        self.voice = voice
        self.aligned = aligned
        self.alone = {}
        send(self.out, b"V", struct.pack("<II", voice.config.sample_rate, 1 if aligned else 0))

    def say(self, request):
        import numpy as np
        from piper.config import SynthesisConfig

        ident = int(request["id"])
        text = request.get("text", "")
        voice = self.voice
        config = SynthesisConfig(length_scale=request.get("length_scale"),
                                 speaker_id=request.get("speaker"))
        if config.length_scale is not None:
            config.length_scale *= voice.config.length_scale
        pieces = []
        starts = []  # each phoneme group's first sample in the whole piece
        total = 0
        spoken = None  # where the last word's phonemes end, when the model says
        for phonemes in voice.phonemize(text):
            phonemes = without_trailing_blanks(phonemes)
            if not phonemes:
                continue
            ids = voice.phonemes_to_ids(phonemes)
            audio, id_samples = self.run_model(ident, ids, config)
            audio = np.asarray(audio, dtype=np.float32).reshape(-1)
            loudest = float(np.max(np.abs(audio))) if audio.size else 0.0
            audio = audio / loudest if loudest > 1e-8 else np.zeros_like(audio)
            samples = np.clip(audio * 32767.0, -32768, 32767).astype("<i2")
            if id_samples is not None and len(id_samples) == len(ids):
                groups = groups_of(phonemes)
                for first, _ in groups:
                    pad_start, sound = self.group_start(phonemes, first, id_samples)
                    starts.append((total + pad_start, total + sound))
                if groups:
                    end = groups[-1][1]
                    while phonemes[end - 1] in PUNCTUATION:
                        end -= 1
                    spoken = total + self.group_start(phonemes, end, id_samples)[1]
            else:
                starts = None
            pieces.append(samples)
            total += len(samples)
        audio = np.concatenate(pieces) if pieces else np.zeros(0, dtype="<i2")
        rate = voice.config.sample_rate
        words = self.place_words(text, starts, audio, rate)
        # The model's own silence at the end varies; the pause after the piece is the one asked.
        pause = int(max(0, request.get("pause", 0)) * rate / 1000)
        if spoken is not None:
            # After its last word a model may hold a long silence and then breathe in: that
            # breath belongs to no word here, and the asked pause stands for the silence. The
            # word's own sound (a fricative's tail) is let die away first.
            size, levels = frame_levels(audio, rate)
            frame = (spoken + int(TAIL_SECONDS * rate)) // size
            longest = frame + int(LONGEST_TAIL_SECONDS / FRAME_SECONDS)
            while frame < min(len(levels), longest) and levels[frame] > HEARD_DB:
                frame += 1
            audio = audio[:frame * size]
        size, levels = frame_levels(audio, rate)
        last = len(levels)
        while last > 0 and levels[last - 1] <= QUIET_DB:
            last -= 1
        keep = min(len(audio), last * size + size * 2)
        if words:
            keep = max(keep, max(w[2] for w in words) + 1)
        audio = np.concatenate([audio[:keep], np.zeros(pause, dtype="<i2")])
        head = struct.pack("<III", ident, len(words), len(audio))
        marks = b"".join(struct.pack("<III", *w) for w in words)
        send(self.out, b"A", head + marks + audio.tobytes())

    def run_model(self, ident, ids, config):
        """The model's audio for `ids` and the samples of each id (None without alignments),
        as piper's own phoneme_ids_to_audio, but with run options a drop can stop."""
        import numpy as np
        import onnxruntime

        voice = self.voice
        scales = np.array([voice.config.noise_scale,
                           config.length_scale or voice.config.length_scale,
                           voice.config.noise_w_scale], dtype=np.float32)
        args = {"input": np.expand_dims(np.array(ids, dtype=np.int64), 0),
                "input_lengths": np.array([len(ids)], dtype=np.int64), "scales": scales}
        if voice.config.num_speakers > 1:
            speaker = config.speaker_id
            if speaker is None:
                speaker = voice.config.default_speaker_id
            args["sid"] = np.array([speaker], dtype=np.int64)
        options = onnxruntime.RunOptions()
        self.requests.running(ident, options)
        try:
            result = voice.session.run(None, args, options)
        finally:
            self.requests.running(ident, None)
        audio = result[0].squeeze()
        if len(result) < 2:
            return audio, None
        return audio, (result[1].squeeze() * voice.config.hop_length).astype(np.int64)

    def group_start(self, phonemes, first, id_samples):
        """The first samples of the pad id before the group's first phoneme id and of that
        phoneme id."""
        id_map = self.voice.config.phoneme_id_map
        pad = len(id_map.get("_", []))
        index = len(id_map.get("^", [])) + pad
        for p in phonemes[:first]:
            if p in id_map:
                index += len(id_map[p]) + pad
        pad_start = int(sum(int(n) for n in id_samples[:max(0, index - pad)]))
        return pad_start, int(sum(int(n) for n in id_samples[:index]))

    def count_alone(self, word):
        if word not in self.alone:
            count = 0
            for phonemes in self.voice.phonemize(word):
                count += len(groups_of(phonemes))
            self.alone[word] = count
        return self.alone[word]

    def place_words(self, text, starts, audio, rate):
        spans = word_spans(text)
        if not spans:
            return []
        if not self.aligned or not starts:
            # Without alignments only the piece's start is known.
            return [(spans[0][0], spans[0][1] - spans[0][0], onset(audio, rate))]
        counts = [self.count_alone(text[s:e]) for s, e in spans]
        # Whether a punctuation mark (or the piece's start) comes before the word.
        marked = [i == 0 or any(c in ",;:.!?—–…" for c in text[spans[i - 1][1]:spans[i][0]])
                  for i in range(len(spans))]
        words = []
        if sum(counts) == len(starts):
            at = 0
            for (s, e), count, after_mark in zip(spans, counts, marked):
                if count == 0:
                    continue
                words.append([s, e - s, *starts[at], after_mark])
                at += count
        else:
            # The words do not say what the sentence says word for word (numbers, abbreviations
            # read in context): each takes the group at its share of the text.
            for (s, e), after_mark in zip(spans, marked):
                group = min(len(starts) - 1, len(starts) * s // max(1, len(text)))
                words.append([s, e - s, *starts[group], after_mark])
        refine(words, audio, rate)
        return [tuple(w[:3]) for w in words]


def load_voice(request):
    """The voice a "load" or "fork" request names, and whether it reports alignments."""
    import onnxruntime
    from piper import PiperVoice
    from piper.config import PiperConfig

    model = request["model"]
    aligned_path = request.get("aligned") or ""
    threads = max(1, int(request.get("threads", 1)))
    with open(model + ".json", "r", encoding="utf-8") as f:
        config = PiperConfig.from_dict(json.load(f))
    path = model
    if aligned_path:
        note = unpatchable_note(aligned_path)
        if not (os.path.exists(aligned_path)
                and os.path.getmtime(aligned_path) >= os.path.getmtime(model)) and not (
                    os.path.exists(note) and os.path.getmtime(note) >= os.path.getmtime(model)):
            patch(model, aligned_path)
        if os.path.exists(aligned_path):
            path = aligned_path
    options = onnxruntime.SessionOptions()
    # onnxruntime's default pool takes every core of the machine, whatever the affinity.
    options.intra_op_num_threads = threads
    options.inter_op_num_threads = 1
    session = onnxruntime.InferenceSession(path, sess_options=options,
                                           providers=["CPUExecutionProvider"])
    return PiperVoice(config=config, session=session), len(session.get_outputs()) > 1


def frame_levels(audio, rate):
    import numpy as np

    size = max(1, int(rate * FRAME_SECONDS))
    count = len(audio) // size
    if count == 0:
        return size, np.zeros(0)
    frames = audio[:count * size].astype(np.float32).reshape(count, size)
    rms = np.sqrt(np.mean(frames * frames, axis=1)) + 1e-9
    return size, 20.0 * np.log10(rms / float(np.max(rms)))


def onset(audio, rate):
    """The first sample of the first sounding frame."""
    size, levels = frame_levels(audio, rate)
    for i, level in enumerate(levels):
        if level > QUIET_DB:
            return i * size
    return 0


def sustained(levels, i):
    """Whether sound starts at frame `i` and goes on: a click or a thump of a frame or two in a
    pause is no word's start."""
    if levels[i] <= HEARD_DB:
        return False
    ahead = levels[i:i + SUSTAIN_FRAMES]
    return sum(1 for level in ahead if level > HEARD_DB) * 3 >= len(ahead) * 2


def refine(words, audio, rate):
    """Moves a word that follows a pause to where its sound begins: the model starts a word's
    sound anywhere in the pad before its first phoneme, or just after it, and after a
    punctuation mark its pause may end well before that pad."""
    size, levels = frame_levels(audio, rate)
    if len(levels) == 0:
        return
    shortest = max(1, int(SHORTEST_GAP / FRAME_SECONDS))
    # The pauses as (end, length): the first sounding frame after a quiet run long enough.
    pauses = []
    # The piece's start counts as after a long pause: a stop's gap inside the first word (the voice
    # bar of a "d" before its burst) is shorter, the silence after a breath longer.
    run = int(LONG_GAP / FRAME_SECONDS)
    for i, level in enumerate(levels):
        if level <= HEARD_DB or not sustained(levels, i):
            run += 1
            continue
        if run >= shortest:
            pauses.append((i * size, run))
        run = 0
    slack = int(0.04 * rate)
    previous = -1
    for i, w in enumerate(words):
        pad, first, marked = w[2], w[3], w[4]
        if marked:
            # After a mark the pause is the longest quiet since the last word began that set in
            # before this word's phonemes: the model may hold the silence on into them, but not
            # past the next word's.
            limit = words[i + 1][2] if i + 1 < len(words) else len(audio)
            near = [p for p in pauses
                    if previous < p[0] < limit and p[0] - p[1] * size <= first + slack]
            if near:
                w[2] = max(near, key=lambda p: (p[1], -abs(p[0] - pad)))[0]
        else:
            # Within a sentence the pause is one near the phonemes' start, or a long one that
            # the model began the word's phonemes well after.
            near = [p for p in pauses
                    if previous < p[0] <= first + slack
                    and (pad - 2 * slack <= p[0] or p[1] * FRAME_SECONDS >= LONG_GAP)]
            if near:
                w[2] = min(near, key=lambda p: abs(p[0] - pad))[0]
        previous = w[2]
    # Nothing is heard in a pause: a mark that still stands in one (the model stretches the
    # silence after a mark into the next word's first phonemes) moves to where it ends, unless
    # the next word begins first.
    for i, w in enumerate(words):
        frame = w[2] // size
        if frame >= len(levels) or sustained(levels, frame):
            continue
        while frame < len(levels) and not sustained(levels, frame):
            frame += 1
        limit = words[i + 1][3] if i + 1 < len(words) else len(audio)
        if frame * size < limit:
            w[2] = frame * size


def serve(stream, out, speaker):
    """Answers the requests of `stream` until it ends."""
    requests = Requests(stream)
    speaker.requests = requests
    while True:
        request = requests.next()
        if request is None:
            return 0
        op = request.get("op")
        try:
            if op == "load":
                speaker.load(request)
            elif op == "say":
                if speaker.voice is None:
                    send_error(out, int(request.get("id", 0)), "no voice is loaded")
                else:
                    speaker.say(request)
        except (BrokenPipeError, ConnectionResetError):
            return 0
        except Exception as error:  # each request fails alone; the helper goes on
            ident = NO_ID if op == "load" else int(request.get("id", 0))
            if op == "load":
                speaker.voice = None
            try:
                send_error(out, ident, "%s: %s" % (type(error).__name__, error))
            except (BrokenPipeError, ConnectionResetError):
                return 0  # a piece stopped because nobody reads any more


def main():
    out = sys.stdout.buffer
    # Nothing but frames may reach the program's pipe: stray prints go to the error stream.
    sys.stdout = sys.stderr
    if sys.argv[1:] == ["--forker"]:
        return fork_parts(socket.socket(fileno=os.dup(0)))
    return serve(sys.stdin.buffer, out, Speaker(out, None))


# With no request and no part alive for this long the forker ends, and its voice's memory
# with it; the next export starts another.
FORKER_IDLE_SECONDS = 120.0


def fork_parts(server):
    """The forker's loop (single-threaded, so that it may fork): a forked copy for each
    request, with the voice it names loaded once."""
    voices = {}  # (model, aligned) -> (voice, aligned), or the error of its load
    parts = set()
    while True:
        for pid in list(parts):
            try:
                done, _ = os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                done = pid
            if done:
                parts.discard(pid)
        ready, _, _ = select.select([server], [], [], 1.0 if parts else FORKER_IDLE_SECONDS)
        if not ready:
            if parts:
                continue
            return 0
        fds = array.array("i")
        try:
            body, ancillary, _, _ = server.recvmsg(1 << 16, socket.CMSG_LEN(fds.itemsize))
        except OSError:
            return 0
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                fds.frombytes(data[:len(data) - len(data) % fds.itemsize])
        if not body and not fds:
            return 0  # every engine that could ask is gone
        if not fds:
            continue
        part = fds[0]
        for extra in fds[1:]:
            os.close(extra)
        try:
            request = json.loads(body.decode("utf-8"))
            key = (request["model"], request.get("aligned") or "")
            if key not in voices:
                try:
                    voices[key] = load_voice({"model": key[0], "aligned": key[1], "threads": 1})
                except Exception as error:
                    voices[key] = "%s: %s" % (type(error).__name__, error)
            loaded = voices[key]
        except (ValueError, KeyError) as error:
            loaded = "a garbled request: %s" % error
        if isinstance(loaded, str):
            with os.fdopen(part, "wb") as out:
                try:
                    send_error(out, NO_ID, loaded)
                except OSError:
                    pass
            continue
        pid = os.fork()
        if pid == 0:
            server.close()
            null = os.open(os.devnull, os.O_RDONLY)
            os.dup2(null, 0)
            os.close(null)
            code = 0
            try:
                out = os.fdopen(os.dup(part), "wb")
                speaker = Speaker(out, None)
                speaker.use(*loaded)
                code = serve(os.fdopen(part, "rb"), out, speaker)
            except (BrokenPipeError, ConnectionResetError):
                pass
            finally:
                os._exit(code)
        os.close(part)
        parts.add(pid)


def unpatchable_note(aligned_path):
    """Where the program is told why a voice cannot be patched: beside its patched copy's place."""
    return os.path.splitext(aligned_path)[0] + ".unpatchable"


def patch(model, aligned_path):
    """Writes the copy of `model` that reports each phoneme id's samples, through a temporary
    name, so that a half-written copy is never taken for a whole one."""
    try:
        import onnx
        from piper.patch_voice_with_alignment import add_alignment_output
    except ImportError:
        return
    os.makedirs(os.path.dirname(aligned_path), exist_ok=True)
    temp = "%s.%d.part" % (aligned_path, os.getpid())
    try:
        graph = onnx.load(model)
        if len(graph.graph.output) > 1:
            return  # the voice is patched already
        try:
            add_alignment_output(graph)
        except ValueError as error:
            # Said once for the speaker lists (the voice marks whole sentences), and not tried
            # again at every load.
            with open(unpatchable_note(aligned_path), "w", encoding="utf-8") as f:
                f.write("%s\n" % error)
            return
        onnx.save(graph, temp)
        os.replace(temp, aligned_path)
        if os.path.exists(unpatchable_note(aligned_path)):
            os.remove(unpatchable_note(aligned_path))
    finally:
        if os.path.exists(temp):
            os.remove(temp)


if __name__ == "__main__":
    sys.exit(main())
