// The packed rich-text item: base64 of a zlib stream of
// {u32 2, LPS rtf text, LPS u32 background colour}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

constexpr uint32_t NO_BACKGROUND = 0xFFFFFFFF;

struct RichText {
    std::string rtf;
    uint32_t background = NO_BACKGROUND;
};

// The base64 text of the packed item; empty when compression fails.
std::string pack_rich_text(const RichText& text);
// Reverses pack_rich_text; nullopt for anything that is not such an item.
std::optional<RichText> unpack_rich_text(std::string_view item);

// A minimal RTF document for plain text (non-ASCII as \uN escapes).
std::string rtf_document(std::string_view utf8_text);

}  // namespace devserver
