#include "header_readers.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A cursor over one header line that reads fields the way the line patterns
// describe them: a space in a pattern skips any amount of white space, a
// number skips white space and reads decimal digits, a word skips white space
// and reads up to a limit of non-space characters.
class LineScanner {
  public:
    explicit LineScanner(std::string_view line) : rest_(line) {}

    bool literal(std::string_view text) {
        if (rest_.substr(0, text.size()) != text) return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    void skipSpace() {
        while (!rest_.empty() && isSpace(rest_.front())) rest_.remove_prefix(1);
    }

    // Saturates at 0xFFFFFFFF rather than wrapping.
    std::optional<uint32_t> number() {
        skipSpace();
        size_t digits = 0;
        uint64_t value = 0;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') {
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(rest_[digits] - '0'),
                                       UINT32_MAX);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        rest_.remove_prefix(digits);
        return static_cast<uint32_t>(value);
    }

    // Digits with an optional fraction, as in "1.1" or "2".
    bool version() {
        if (!number()) return false;
        if (literal(".")) number();
        return true;
    }

    std::optional<std::string_view> word(size_t maxLength) {
        skipSpace();
        size_t length = 0;
        while (length < rest_.size() && length < maxLength && !isSpace(rest_[length])) ++length;
        if (length == 0) return std::nullopt;
        std::string_view result = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return result;
    }

  private:
    std::string_view rest_;
};

// Calls `read` on each line before the empty line that ends the header until
// it returns a value. Lines end in a line feed; a carriage return before it is
// not part of the line.
template <typename T, typename Reader>
std::optional<T> findInLines(std::string_view header, Reader read) {
    while (!header.empty()) {
        size_t end = header.find('\n');
        std::string_view line = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        LineScanner scanner(line);
        if (std::optional<T> value = read(scanner)) return value;
    }
    return std::nullopt;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int monthFromWord(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (word.find(kMonths[i]) != std::string_view::npos) return static_cast<int>(i) + 1;
    }
    return 0;
}

struct HttpDate {
    uint32_t day, year, hours, minutes, seconds;
    std::string_view monthWord;
};

std::optional<HttpDate> readDate(LineScanner& s) {
    constexpr size_t kMaxWord = 15;
    if (!s.literal("Last-Modified:") || !s.word(kMaxWord)) return std::nullopt;
    auto day = s.number();
    auto monthWord = s.word(kMaxWord);
    auto year = day && monthWord ? s.number() : std::nullopt;
    auto hours = year ? s.number() : std::nullopt;
    auto minutes = hours && s.literal(":") ? s.number() : std::nullopt;
    auto seconds = minutes && s.literal(":") ? s.number() : std::nullopt;
    if (!seconds) return std::nullopt;
    return HttpDate{*day, *year, *hours, *minutes, *seconds, *monthWord};
}

}  // namespace

uint32_t getStatusCode(std::string_view header) {
    return findInLines<uint32_t>(header,
                                 [](LineScanner& s) {
                                     return s.literal("HTTP/") && s.version() ? s.number()
                                                                              : std::nullopt;
                                 })
        .value_or(0);
}

uint32_t getContentLength(std::string_view header) {
    return findInLines<uint32_t>(header,
                                 [](LineScanner& s) {
                                     return s.literal("Content-Length:") ? s.number()
                                                                         : std::nullopt;
                                 })
        .value_or(0);
}

TMimeType getMimeType(std::string_view header) {
    constexpr size_t kMaxWord = 127;
    auto word = findInLines<std::string_view>(header, [](LineScanner& s) {
        return s.literal("Content-Type:") ? s.word(kMaxWord) : std::nullopt;
    });
    if (!word) return mtUnknown;
    if (word->find("image/jpeg") != std::string_view::npos) return mtImageJpeg;
    if (word->find("image/png") != std::string_view::npos) return mtImagePng;
    if (word->find("image/gif") != std::string_view::npos) return mtImageGif;
    return mtUnknown;
}

time_t getModificationDate(std::string_view header) {
    auto date = findInLines<HttpDate>(header, readDate);
    if (!date) return 0;
    const int month = monthFromWord(date->monthWord);
    if (month == 0) return 0;
    const int64_t days = daysFromCivil(date->year, month, 1) + int64_t{date->day} - 1;
    return static_cast<time_t>(days * 86400 + int64_t{date->hours} * 3600 +
                               int64_t{date->minutes} * 60 + date->seconds);
}
