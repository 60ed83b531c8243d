// TagLib, a module loaded with the first file handed to the music library: its libraries stay
// out of every other run of the program.
#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tstring.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include "platform/audio_format.h"
#include "platform/module_abi.h"

namespace {

bool SetTrackTags(TagLib::Tag* tag, const char* title) {
    if (!tag) return false;
    tag->setArtist(TagLib::String("Parlance", TagLib::String::UTF8));
    tag->setAlbum(TagLib::String("Parlance Audio", TagLib::String::UTF8));
    tag->setGenre(TagLib::String("Other", TagLib::String::UTF8));
    tag->setTitle(TagLib::String(title, TagLib::String::UTF8));
    return true;
}

template <typename File, typename TagOf>
bool TagAs(const char* path, const char* title, TagOf tagOf) {
    File file(path);
    return file.isValid() && SetTrackTags(tagOf(file), title) && file.save();
}

}  // namespace

PARLANCE_MODULE_ABI_DEFINITION

/// Writes the hand-off's tags (artist, album, genre, `title`) into the file at `path`, whose
/// content is of `format` (an AudioFormat); false when it could not be tagged.
extern "C" __attribute__((visibility("default"))) bool ParlanceTagTrack(const char* path,
                                                                        int format,
                                                                        const char* title) {
    switch (static_cast<AudioFormat>(format)) {
        case AudioFormat::Aiff:
            return TagAs<TagLib::RIFF::AIFF::File>(path, title, [](auto& f) { return f.tag(); });
        case AudioFormat::Wav:
            return TagAs<TagLib::RIFF::WAV::File>(path, title,
                                                  [](auto& f) { return f.ID3v2Tag(); });
        case AudioFormat::Flac:
            return TagAs<TagLib::FLAC::File>(path, title,
                                             [](auto& f) { return f.xiphComment(true); });
        case AudioFormat::OggVorbis:
            return TagAs<TagLib::Ogg::Vorbis::File>(path, title, [](auto& f) { return f.tag(); });
        case AudioFormat::Opus:
            return TagAs<TagLib::Ogg::Opus::File>(path, title, [](auto& f) { return f.tag(); });
        case AudioFormat::Mp3:
            return TagAs<TagLib::MPEG::File>(path, title, [](auto& f) { return f.ID3v2Tag(true); });
    }
    return false;
}
