#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio_encoder.h"
#include "platform/audio_file.h"

/// Writes what `encoder` makes into the hidden temporary file `temp` and renames it onto
/// `target` when complete, like every export. The encoding runs on a thread of its own, so that
/// it overlaps the synthesis that hands the samples in; at most a few seconds of audio wait
/// between the two. A file said in parts is joined by the joiner `joiner` makes on first use,
/// from parts encoded where they are said. Null, with `error` set, when the temporary file cannot
/// be made.
using PartJoinerFactory = std::function<std::unique_ptr<AudioPartJoiner>(std::string* error)>;
std::unique_ptr<AudioFileWriter> CreateEncodedFileWriter(std::unique_ptr<AudioEncoder> encoder,
                                                         PartJoinerFactory joiner,
                                                         const std::string& target,
                                                         const std::string& temp,
                                                         std::string* error);
