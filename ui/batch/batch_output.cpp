/*
 * Names a row's output file and judges afterwards whether a run really produced it. StampOf must
 * be taken before the write; OutputWasWritten and DiscardFailedOutput then stamp the path again
 * and treat an equal stamp as somebody else's file, neither success nor theirs to delete. A
 * changed file must also pass a content check, which for AIFF is a walk over its chunks.
 */
#include "ui/batch/batch_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <wx/filename.h>

#include "platform/audio_file.h"

wxString BatchOutputPath(const wxString& folder, const wxString& textPath, AudioFormat format) {
    return folder + "/" + wxFileName(textPath).GetName() + "." +
           wxString::FromUTF8(AudioFormatExtension(format));
}

OutputStamp StampOf(const wxString& path) {
    OutputStamp s;
    struct stat st;
    // lstat stamps a link itself, so even a dangling link counts as existing.
    if (lstat(path.fn_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    // Nanoseconds tell apart two writes of equal size within one second, even when the inode stays
    // the same.
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    return s;
}

namespace {

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool IsCompleteAiff(const wxString& path) {
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    unsigned char head[12];
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread(fd, head, 12, 0) == 12 &&
              std::memcmp(head, "FORM", 4) == 0 &&
              (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    // The size field must describe this very file: a file that outgrew the 32-bit field
    // (past 4 GiB) has a size that wrapped around and matches no longer.
    const uint64_t size = ok ? uint64_t(st.st_size) : 0;
    // The field leaves out the 8 bytes of the id and itself: a 4096-byte file must store 4088.
    ok = ok && uint64_t(BigEndian32(head + 4)) + 8 == size;
    // Walk the chunks: the sound data must hold every frame the header counts.
    uint64_t at = 12, frames = 0, frameBytes = 0, soundBytes = 0;
    bool comm = false, ssnd = false;
    while (ok && at + 8 <= size) {
        unsigned char chunk[16];
        ok = pread(fd, chunk, 8, static_cast<off_t>(at)) == 8;
        const uint64_t length = BigEndian32(chunk + 4);
        // The sum is 64-bit, so a huge length can't wrap round and pass as being inside the file.
        if (!ok || at + 8 + length > size) {
            ok = false;
            break;
        }
        if (std::memcmp(chunk, "COMM", 4) == 0 && length >= 8 &&
            pread(fd, chunk + 8, 8, static_cast<off_t>(at + 8)) == 8) {
            const unsigned channels = (unsigned(chunk[8]) << 8) | chunk[9];
            frames = BigEndian32(chunk + 10);
            const unsigned bits = (unsigned(chunk[14]) << 8) | chunk[15];
            // Samples take whole bytes: 12-bit stereo gives (12 + 7) / 8 = 2 bytes, times 2
            // channels, 4 bytes a frame.
            frameBytes = uint64_t(channels) * ((bits + 7) / 8);
            comm = true;
        } else if (std::memcmp(chunk, "SSND", 4) == 0 && length >= 8) {
            // The sound chunk opens with 8 bytes of offset and block size, which hold no samples.
            soundBytes = length - 8;
            ssnd = true;
        }
        // Chunks start on even offsets: a length of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + length + (length & 1);
    }
    close(fd);
    // The last chunk's pad byte may be missing.
    return ok && (at == size || at == size + 1) && comm &&
           (frames == 0 || (ssnd && soundBytes >= frames * frameBytes));
}

bool OutputWasWritten(const wxString& path, const OutputStamp& before) {
    const OutputStamp now = StampOf(path);
    if (!now.exists) return false;
    if (before.exists && now == before) return false;
    AudioFormat format = AudioFormat::Aiff;
    // A path whose format is not recognised also falls through to the AIFF check.
    if (AudioFormatForPath(path.utf8_string(), &format) && format != AudioFormat::Aiff)
        return IsReadableAudioFile(std::string(path.fn_str()));
    return IsCompleteAiff(path);
}

void DiscardFailedOutput(const wxString& path, const OutputStamp& before) {
    const OutputStamp now = StampOf(path);
    if (!now.exists || (before.exists && now == before)) return;
    unlink(path.fn_str());
}
