// base64_decode on any text and any output size; encoding then decoding the
// input must give it back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    const int insize = int(size - 1);
    const unsigned char* in = data + 1;

    // Output sizes from none to more than enough; only outsize bytes may be written.
    const int outsize = data[0] < 0x80 ? data[0] % 8 : insize;
    std::vector<unsigned char> out(static_cast<size_t>(outsize));
    const int decoded = base64_decode(in, insize, out.data(), outsize);
    if (decoded < 0 || decoded > insize) abort();

    std::vector<unsigned char> text(size_t(insize) * 2 + 16);  // room for CR LF after every group
    const int encoded = base64_encode(in, insize, text.data(), int(text.size()), data[0] & 0x7F);
    if (encoded > int(text.size())) abort();
    std::vector<unsigned char> back(size_t(insize) + 1);
    const int again = base64_decode(text.data(), encoded, back.data(), int(back.size()));
    if (again != insize || memcmp(back.data(), in, size_t(insize)) != 0) abort();
    return 0;
}
