// Rich-text unpacking of compressed bytes from the server; packing the input
// as RTF text and unpacking it again must give the same text and colour.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base64.h"
#include "richtext_pack.h"

namespace {

void check_round_trip(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(strlen(text.c_str()));
    const TDovRTF in{text.data(), size >= 4 ? uint32_t(data[0] | data[1] << 8 | data[2] << 16 |
                                                       uint32_t(data[3]) << 24)
                                            : DOV_RTF_NO_BACKGROUND};
    char* packed = pack_rtf(&in);
    if (packed == nullptr) abort();
    const int len = int(strlen(packed));
    std::vector<unsigned char> z(size_t(len) + 1);
    const int zlen =
        base64_decode(reinterpret_cast<unsigned char*>(packed), len, z.data(), int(z.size()));
    free(packed);
    TDovRTF out{nullptr, 0};
    if (__get_rtf(z.data(), zlen, &out) != 1) abort();
    if (strcmp(out.text, text.c_str()) != 0 || out.back != in.back) abort();
    free(out.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> compressed(data, data + size);
    TDovRTF rtf{nullptr, DOV_RTF_NO_BACKGROUND};
    if (__get_rtf(compressed.data(), int(compressed.size()), &rtf) == 1) {
        if (rtf.text == nullptr) abort();
        free(rtf.text);
    } else if (rtf.text != nullptr || rtf.back != DOV_RTF_NO_BACKGROUND) {
        abort();  // a failed unpack leaves the record as it was
    }
    if (size <= 4096) check_round_trip(data, size);
    return 0;
}
