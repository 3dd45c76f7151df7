// The MIME-like text of a stored message, parsed in place in a buffer of
// exactly its size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    free_offline(parse_offline(text.data()));
    return 0;
}
