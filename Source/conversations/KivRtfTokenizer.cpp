/*
 * Cuts the input into tokens in one forward pass over a single position. A brace becomes a token
 * at once, a backslash leads to a control symbol, byte or word, and the bytes up to the next of
 * these form one text token. Words and text are views into the input, which must outlive them.
 * Once the input is used up, every call returns End.
 */
#include "KivRtfTokenizer.h"

#include <climits>

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

KivRtfToken KivRtfTokenizer::next() {
    KivRtfToken token;
    if (pos_ >= input_.size()) return token;
    const char c = input_[pos_];
    if (c == '{' || c == '}') {
        ++pos_;
        token.kind = c == '{' ? KivRtfToken::GroupOpen : KivRtfToken::GroupClose;
        return token;
    }
    if (c == '\\') return readControl();
    const size_t start = pos_;
    while (pos_ < input_.size() && input_[pos_] != '\\' && input_[pos_] != '{' &&
           input_[pos_] != '}') {
        ++pos_;
    }
    token.kind = KivRtfToken::Text;
    token.word = input_.substr(start, pos_ - start);
    return token;
}

KivRtfToken KivRtfTokenizer::readControl() {
    ++pos_;  // the backslash
    KivRtfToken token;
    if (pos_ >= input_.size()) return token;
    const char c = input_[pos_];
    if (isLetter(c)) return readControlWord();
    ++pos_;
    token.kind = KivRtfToken::ControlSymbol;
    if (c == '\'') {
        // Both digits are checked before either is consumed. `\'e9` gives 14 * 16 + 9 = 233; after
        // a broken pair reading goes on right behind the quote.
        const int high = pos_ < input_.size() ? hexValue(input_[pos_]) : -1;
        const int low = pos_ + 1 < input_.size() ? hexValue(input_[pos_ + 1]) : -1;
        // A broken \'hh is left as the symbol \', which stands for nothing.
        if (high >= 0 && low >= 0) {
            pos_ += 2;
            token.kind = KivRtfToken::HexByte;
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return token;
        }
    }
    token.symbol = c;
    return token;
}

KivRtfToken KivRtfTokenizer::readControlWord() {
    KivRtfToken token;
    token.kind = KivRtfToken::ControlWord;
    const size_t start = pos_;
    while (pos_ < input_.size() && isLetter(input_[pos_])) ++pos_;
    token.word = input_.substr(start, pos_ - start);

    bool negative = false;
    // A minus without a digit after it is not a sign and stays in the text.
    if (pos_ + 1 < input_.size() && input_[pos_] == '-' && isDigit(input_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    long long value = 0;
    while (pos_ < input_.size() && isDigit(input_[pos_])) {
        token.hasParam = true;
        // Stops growing beyond INT_MAX, so the wider type cannot overflow, while the remaining
        // digits are still consumed.
        if (value <= INT_MAX) value = value * 10 + (input_[pos_] - '0');
        ++pos_;
    }
    if (value > INT_MAX) value = INT_MAX;
    token.param = static_cast<int>(negative ? -value : value);
    if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word

    // Raw data may contain braces and backslashes, so it is passed over before the next token is
    // read.
    if (token.word == "bin" && token.param > 0) skipBinaryData(token.param);
    return token;
}

void KivRtfTokenizer::skipBinaryData(int count) {
    const size_t left = input_.size() - pos_;
    pos_ += static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
}
