#pragma once

#include <opus/opus.h>

#include <string>

/// The rate Opus codes for audio of `rate`: the next one up of 8, 12, 16, 24 and 48 kHz.
int OpusRateFor(int rate);

/// An Opus encoder for speech at `codedRate`, mono, as every Opus export is made. Null, with
/// `error` set, when it cannot start.
OpusEncoder* NewSpeechOpus(int codedRate, std::string* error);

/// The Ogg Opus identification header of a mono stream of `inputRate` with `preSkip` samples
/// (at 48 kHz) to drop at its start.
std::string OpusHeadPacket(unsigned preSkip, int inputRate);
/// The comment header: the library's name and no comments (the music library hand-off adds
/// them).
std::string OpusTagsPacket();
