#pragma once

#include <opus/opus.h>

#include <string>

/// The rate Opus codes for audio of `rate`: the next one up of 8, 12, 16, 24 and 48 kHz.
int OpusRateFor(int rate);

/// An Opus encoder for speech at `codedRate`, mono, as every Opus export is made. Null, with
/// `error` set, when it cannot start.
OpusEncoder* NewSpeechOpus(int codedRate, std::string* error);
