/*
 * Gives a sound file's length as frames over sample rate, or -1 when it cannot be opened.
 */
#include <sndfile.h>

#include <string>

#include "platform/desktop_notifier.h"

double AudioFileSeconds(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return -1;
    sf_close(file);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : -1;
}
