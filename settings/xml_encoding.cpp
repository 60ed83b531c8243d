#include "settings/xml_encoding.h"

#include <cerrno>

#include <iconv.h>

bool SingleByteTable(const std::string& name, int (&table)[256]) {
    if (name.empty()) return false;
    iconv_t cd = ::iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char out[8];
        char* inp = &in;
        char* outp = out;
        size_t inLeft = 1, outLeft = sizeof out;
        const size_t done = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (done == static_cast<size_t>(-1) && errno == EINVAL) {
            singleByte = false;  // the byte begins a longer character
            break;
        }
        // Some converters hold a letter back until they know no accent follows it.
        ::iconv(cd, nullptr, nullptr, &outp, &outLeft);
        const size_t written = sizeof out - outLeft;
        if (done == static_cast<size_t>(-1) || written != 4) {
            table[b] = -1;
            continue;
        }
        const auto* u = reinterpret_cast<const unsigned char*>(out);
        table[b] = static_cast<int>(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
    }
    ::iconv_close(cd);
    return singleByte;
}

namespace {

int UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    int table[256];
    if (!SingleByteTable(name, table)) return XML_STATUS_ERROR;
    // A byte the encoding leaves unused reads as the control character of its value, as the
    // toolkit's own reader did, rather than failing the whole file.
    for (int b = 0; b < 256; ++b) info->map[b] = table[b] < 0 && b >= 0x80 ? b : table[b];
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

}  // namespace

void AcceptSingleByteEncodings(XML_Parser parser) {
    XML_SetUnknownEncodingHandler(parser, &UnknownEncoding, nullptr);
}
