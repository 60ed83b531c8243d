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
    if (lstat(path.fn_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    return s;
}

bool IsCompleteAiff(const wxString& path) {
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[12];
    struct stat st;
    const bool read12 = read(fd, head, sizeof head) == 12 && fstat(fd, &st) == 0;
    close(fd);
    if (!read12 || !S_ISREG(st.st_mode)) return false;
    if (std::memcmp(head, "FORM", 4) != 0) return false;
    if (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0)
        return false;
    const uint32_t declared = (uint32_t(head[4]) << 24) | (uint32_t(head[5]) << 16) |
                              (uint32_t(head[6]) << 8) | uint32_t(head[7]);
    return declared >= 4 && uint64_t(st.st_size) >= uint64_t(declared) + 8;
}

bool OutputWasWritten(const wxString& path, const OutputStamp& before) {
    const OutputStamp now = StampOf(path);
    if (!now.exists) return false;
    if (before.exists && now == before) return false;
    AudioFormat format = AudioFormat::Aiff;
    if (AudioFormatForPath(path.utf8_string(), &format) && format != AudioFormat::Aiff)
        return IsReadableAudioFile(std::string(path.fn_str()));
    return IsCompleteAiff(path);
}

void DiscardFailedOutput(const wxString& path, const OutputStamp& before) {
    const OutputStamp now = StampOf(path);
    if (!now.exists || (before.exists && now == before)) return;
    unlink(path.fn_str());
}
