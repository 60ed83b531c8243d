/*
 * Computes a Layer III frame's length from the first three bytes of its header, so that a stream
 * can be cut at frame borders.
 */
#include "platform/lame/mp3_frames.h"

size_t Mp3FrameLength(const unsigned char* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return 0;
    const int version = (b[1] >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int layer = (b[1] >> 1) & 3;    // 1: Layer III
    const int bitrate = b[2] >> 4;
    const int rate = (b[2] >> 2) & 3;
    // Bitrate index 0 states no rate to compute from; index 15 and rate index 3 would read past
    // the tables.
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3) return 0;
    static const int kMpeg1Kbps[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                     112, 128, 160, 192, 224, 256, 320};
    static const int kMpeg2Kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kMpeg1Rates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? kMpeg1Kbps[bitrate] : kMpeg2Kbps[bitrate];
    // Rate index 0 gives 44100, 22050 or 11025 Hz for MPEG 1, 2 and 2.5.
    const int hz = kMpeg1Rates[rate] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int padding = (b[2] >> 1) & 1;
    // MPEG 1 at 128 kbps and 44100 Hz: 144000 * 128 / 44100 rounds down to 417, or 418 with
    // padding.
    const int bytes = (mpeg1 ? 144000 : 72000) * kbps / hz + padding;
    return static_cast<size_t>(bytes);
}
