#pragma once

#include <lame/lame.h>

#include <string>

/// LAME set up for speech at `sampleRate`, mono, variable bit rate; `vbrTag` reserves and keeps
/// the VBR header frame. Null, with `error` set, when LAME refuses the rate.
lame_global_flags* NewSpeechLame(int sampleRate, bool vbrTag, std::string* error);

/// The samples an MP3 decoder outputs before the first one put in: LAME's delay and the
/// decoder's own 529.
int Mp3DecodedDelay(lame_global_flags* lame);
