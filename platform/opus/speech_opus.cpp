#include "platform/opus/speech_opus.h"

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
