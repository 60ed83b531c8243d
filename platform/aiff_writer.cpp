/*
 * Streams 16-bit mono samples into a sound file through libsndfile, passing them through
 * libsamplerate first when the file's rate differs from the caller's. The factory picks the rate,
 * makes a resampler if one is needed and opens a hidden temporary file; the writer it returns owns
 * both handles. Samples arrive through repeated Write calls, then Finish drains the resampler,
 * closes the file and renames it onto the path. Discard, or destruction without Finish, removes
 * the temporary file instead.
 */
#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_file.h"

namespace {

// Opus codes only 8, 12, 16, 24 and 48 kHz: other rates are converted to the next one up.
int OpusRateFor(int rate) {
    // The list must stay in ascending order, since the first rate that is large enough wins: 22050
    // passes over 8000, 12000 and 16000 and gives 24000.
    for (int r : {8000, 12000, 16000, 24000, 48000})
        if (r >= rate) return r;
    // Rates above 48000 end here and are converted down, for example 96000 to 48000.
    return 48000;
}

int SndfileFormat(AudioFormat format) {
    switch (format) {
        case AudioFormat::Aiff:
            return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        case AudioFormat::Wav:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case AudioFormat::Flac:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case AudioFormat::OggVorbis:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case AudioFormat::Opus:
            return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        case AudioFormat::Mp3:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
}

// Any format libsndfile writes, streamed: each chunk goes to the encoder as it comes.
class SoundFileWriter : public AudioFileWriter {
  public:
    // Takes over `file` and `resampler`; a null resampler means the samples already have the
    // file's rate.
    SoundFileWriter(std::string path, std::string temp, SNDFILE* file, SRC_STATE* resampler,
                    double ratio)
        : path_(std::move(path)),
          temp_(std::move(temp)),
          file_(file),
          resampler_(resampler),
          ratio_(ratio) {}
    ~SoundFileWriter() override {
        // After Finish this does nothing, because file_ is null and temp_ is empty by then.
        Discard();
        if (resampler_) src_delete(resampler_);
    }

    bool Write(const short* samples, size_t count) override {
        if (!file_) return false;
        // With one channel a frame is one sample, so `count` can be compared directly with what
        // libsndfile reports as written.
        if (!resampler_)
            return sf_write_short(file_, samples, static_cast<sf_count_t>(count)) ==
                   static_cast<sf_count_t>(count);
        in_.resize(count);
        // libsamplerate works on floats, so the shorts are scaled into the range -1.0 to 1.0
        // first.
        src_short_to_float_array(samples, in_.data(), static_cast<int>(count));
        return Resample(false);
    }

    bool Finish() override {
        if (!file_) return false;
        // The resampler holds back some samples between calls; they must be drained while the file
        // is still open or the end of the audio is lost.
        bool ok = !resampler_ || Resample(true);
        // sf_close stands first in the condition so that the file is closed even when draining
        // failed.
        ok = sf_close(file_) == 0 && ok;
        file_ = nullptr;
        if (ok) ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
        if (!ok) unlink(temp_.c_str());
        // The name is dropped whether or not the rename worked, so a later Discard has nothing
        // left to unlink.
        temp_.clear();
        return ok;
    }

    void Discard() override {
        if (file_) {
            sf_close(file_);
            file_ = nullptr;
        }
        if (!temp_.empty()) unlink(temp_.c_str());
        temp_.clear();
    }

  private:
    bool Resample(bool last) {
        SRC_DATA data{};
        data.data_in = in_.data();
        // The last call brings no new input: end_of_input with zero frames makes the resampler
        // give out what it still holds.
        data.input_frames = last ? 0 : static_cast<long>(in_.size());
        data.src_ratio = ratio_;
        data.end_of_input = last ? 1 : 0;
        // An estimate with some slack: 1000 samples from 22050 to 24000 Hz make about 1088, so
        // 2112 floats are reserved. It need not be exact, as the loop goes round again when the
        // output buffer fills.
        out_.resize(static_cast<size_t>(in_.size() * ratio_) + 1024);
        do {
            data.data_out = out_.data();
            data.output_frames = static_cast<long>(out_.size());
            if (src_process(resampler_, &data) != 0) return false;
            if (data.output_frames_gen > 0 &&
                sf_write_float(file_, out_.data(), data.output_frames_gen) !=
                    data.output_frames_gen)
                return false;
            // One call may use only part of the input, so the next starts at the first unused
            // frame. While draining there is no input to count, and the loop ends when a call
            // generates nothing.
            data.data_in += data.input_frames_used;
            data.input_frames -= data.input_frames_used;
        } while (data.input_frames > 0 || (last && data.output_frames_gen > 0));
        return true;
    }

    std::string path_;
    std::string temp_;
    SNDFILE* file_;
    SRC_STATE* resampler_;
    double ratio_;
    std::vector<float> in_, out_;
};

}  // namespace

std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, AudioFormat format,
                                                       int sampleRate) {
    static std::atomic<int> counter{0};
    // The temporary file sits in the target folder so that the final rename stays on one disk.
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The process id and counter keep simultaneous exports apart: "/music/talk.wav" in process
    // 4321 becomes "/music/.talk.wav.4321-0.part", then "-1" for the next writer.
    std::string temp = folder + "." + name + "." + std::to_string(getpid()) + "-" +
                       std::to_string(counter++) + ".part";
    SF_INFO info{};
    info.samplerate = format == AudioFormat::Opus ? OpusRateFor(sampleRate) : sampleRate;
    info.channels = 1;
    info.format = SndfileFormat(format);
    SRC_STATE* resampler = nullptr;
    if (info.samplerate != sampleRate) {
        int error = 0;
        resampler = src_new(SRC_SINC_FASTEST, 1, &error);
        if (!resampler) return nullptr;
    }
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        // No writer exists yet to own the resampler, so it is freed here.
        if (resampler) src_delete(resampler);
        return nullptr;
    }
    // Floats from the resampler are scaled to the file's range, and so clip instead of wrapping.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The ratio is output rate over input rate, as libsamplerate expects: 24000 / 22050 is about
    // 1.088.
    return std::make_unique<SoundFileWriter>(path, temp, file, resampler,
                                             double(info.samplerate) / sampleRate);
}

std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, int sampleRate) {
    AudioFormat format = AudioFormat::Aiff;
    // The result can be ignored because `format` is left alone when the extension names no format,
    // which keeps AIFF.
    AudioFormatForPath(path, &format);
    return CreateAudioFileWriter(path, format, sampleRate);
}

std::unique_ptr<AudioFileWriter> CreateAiffWriter(const std::string& path, int sampleRate) {
    return CreateAudioFileWriter(path, AudioFormat::Aiff, sampleRate);
}

bool IsReadableAudioFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    sf_close(file);
    // A file whose header opens but which holds no audio counts as unreadable.
    return info.frames > 0;
}
