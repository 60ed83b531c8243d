#pragma once

#include <cstddef>

/// The length in bytes of the MPEG audio Layer III frame whose header starts at `bytes` (at
/// least 4 of them); 0 when they are no such header.
size_t Mp3FrameLength(const unsigned char* bytes);
