#include "platform/opus/speech_opus.h"

#include <cstdint>
#include <cstring>

namespace {

void PutLe16(std::string* s, unsigned v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutLe32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

int OpusRateFor(int rate) {
    for (int r : {8000, 12000, 16000, 24000, 48000})
        if (r >= rate) return r;
    return 48000;
}

OpusEncoder* NewSpeechOpus(int codedRate, std::string* error) {
    int code = 0;
    // Low delay: the music coder alone, which codes speech well at this rate and at a
    // fraction of the work of the speech coder's analysis.
    OpusEncoder* opus =
        opus_encoder_create(codedRate, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &code);
    if (!opus) {
        *error = std::string("the Opus encoder could not start: ") + opus_strerror(code);
        return nullptr;
    }
    opus_encoder_ctl(opus, OPUS_SET_COMPLEXITY(0));
    opus_encoder_ctl(opus, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    // Mono speech at 24 kbit/s: about 3 MB an hour.
    opus_encoder_ctl(opus, OPUS_SET_BITRATE(24000));
    return opus;
}

std::string OpusHeadPacket(unsigned preSkip, int inputRate) {
    std::string head = "OpusHead";
    head.push_back(1);  // version
    head.push_back(1);  // channels
    PutLe16(&head, preSkip);
    PutLe32(&head, static_cast<uint32_t>(inputRate));
    PutLe16(&head, 0);  // output gain
    head.push_back(0);  // mapping family: mono or stereo
    return head;
}

std::string OpusTagsPacket() {
    const char* vendor = opus_get_version_string();
    std::string tags = "OpusTags";
    PutLe32(&tags, static_cast<uint32_t>(std::strlen(vendor)));
    tags += vendor;
    PutLe32(&tags, 0);  // no comments; the music library hand-off adds them
    return tags;
}
