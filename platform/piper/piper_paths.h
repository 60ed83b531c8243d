#pragma once

#include <string>

// Where Piper's natural voices live. One layout for the program, its command line and the
// tools that prepare a machine:
//   <data>/parlance/piper/           the Python virtual environment with piper-tts and onnx
//   <data>/parlance/voices/K.onnx    a voice model (K is the catalogue's key, e.g.
//   <data>/parlance/voices/K.onnx.json   "en_US-ljspeech-medium") and its configuration
//   <data>/parlance/voices/.aligned/K.onnx   the model patched to report phoneme alignments
//   <data>/parlance/voices/.aligned/K.unpatchable   why a voice cannot be patched (it then
//                                                   marks whole sentences)
// <data> is $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Empty strings
// when neither can be found (no HOME): there are then no Piper voices.

/// The user's data folder of the program: <data>/parlance.
std::string ParlanceDataFolder();
/// The virtual environment Piper runs in.
std::string PiperEnvironmentFolder();
/// The environment's Python interpreter (it need not exist).
std::string PiperPython();
/// The folder of voice models (shared with Flite's .flitevox files).
std::string PiperVoiceFolder();
/// The alignment-patched copy of the voice `key`.
std::string PiperAlignedModel(const std::string& key);
/// The note left where the voice `key` could not be patched, beside its patched copy's place.
std::string PiperUnpatchableNote(const std::string& voice_folder, const std::string& key);
