// The RTF control words the reader acts on, looked up by name.
#pragma once

#include <string_view>

enum class KivRtfWord {
    Unknown,
    // destinations
    FontTable,
    ColourTable,
    Field,
    FieldInstruction,
    FieldResult,
    Object,
    ObjectResult,
    SkippedDestination,  // stylesheet, info, pictures, headers, ...
    // document
    AnsiCodePage,
    DefaultFont,
    // font table and colour table entries
    Font,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // character formatting
    Plain,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Foreground,
    Background,
    // text
    Paragraph,
    Character,  // a word that stands for one character
    Unicode,
    UnicodeSkip,
};

struct KivRtfWordInfo {
    KivRtfWord word = KivRtfWord::Unknown;
    char16_t character = 0;  // for KivRtfWord::Character
};

KivRtfWordInfo kivRtfLookupWord(std::string_view name);
