// Splits RTF bytes into tokens: group braces, control words with their
// optional numeric parameter, control symbols, \'hh bytes and runs of text.
// Works on any input: it never reads outside the given bytes, parameters
// saturate instead of overflowing, and \binN data is stepped over.
#pragma once

#include <string_view>

struct KivRtfToken {
    enum Kind { End, GroupOpen, GroupClose, ControlWord, ControlSymbol, HexByte, Text };

    Kind kind = End;
    std::string_view word;  // ControlWord: the name; Text: the bytes
    bool hasParam = false;
    int param = 0;
    char symbol = 0;         // ControlSymbol
    unsigned char byte = 0;  // HexByte
};

class KivRtfTokenizer {
  public:
    explicit KivRtfTokenizer(std::string_view input) : input_(input) {}

    KivRtfToken next();

  private:
    KivRtfToken readControl();
    KivRtfToken readControlWord();
    void skipBinaryData(int count);

    std::string_view input_;
    size_t pos_ = 0;
};
