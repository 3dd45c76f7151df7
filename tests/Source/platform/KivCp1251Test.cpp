/*
 * Checks the conversion between Unicode text and Windows-1251 bytes in both directions, including
 * what happens to characters and bytes that have no counterpart. The flag passed to fromUnicode
 * reports whether the whole text could be kept.
 */
#include "KivCp1251.h"

#include <gtest/gtest.h>

namespace {

struct Cp1251Case {
    const char* name;
    const char* text;   // UTF-8
    const char* bytes;  // Windows-1251
};

void PrintTo(const Cp1251Case& c, std::ostream* out) {
    *out << c.name;
}

class Cp1251RoundTripTest : public ::testing::TestWithParam<Cp1251Case> {};

}  // namespace

TEST_P(Cp1251RoundTripTest, ConvertsBothWays) {
    const QString text = QString::fromUtf8(GetParam().text);
    const QByteArray bytes(GetParam().bytes);
    // Starts as the opposite of the expected result, so the check fails if the call leaves the
    // flag untouched.
    bool lossless = false;
    EXPECT_EQ(KivCp1251::fromUnicode(text, &lossless), bytes);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(KivCp1251::toUnicode(bytes), text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp1251RoundTripTest,
    ::testing::Values(Cp1251Case{"empty", "", ""},
                      Cp1251Case{"ascii", "user_1@mail.test", "user_1@mail.test"},
                      Cp1251Case{"cyrillic", "Привет", "\xcf\xf0\xe8\xe2\xe5\xf2"},
                      Cp1251Case{"yo", "ёЁ", "\xb8\xa8"},
                      Cp1251Case{"euro_and_dash", "€—", "\x88\x97"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1251, ReplacesWhatItCannotHold) {
    bool lossless = true;
    // Each character that does not fit becomes one question mark. The emoji takes two UTF-16 units
    // but still gives a single mark, so five characters make five bytes.
    EXPECT_EQ(KivCp1251::fromUnicode(QStringLiteral("a日本b😀"), &lossless), QByteArray("a??b?"));
    EXPECT_FALSE(lossless);
    // 0x98 is the one byte Windows-1251 leaves undefined.
    EXPECT_EQ(KivCp1251::toUnicode(QByteArray("x\x98y")), QStringLiteral("x\uFFFDy"));
}

TEST(Cp1251, ConvertsTextLongerThanOneBuffer) {
    const QString text = QString(5000, QChar(0x0416));  // Ж
    const QByteArray bytes = KivCp1251::fromUnicode(text);
    EXPECT_EQ(bytes, QByteArray(5000, '\xc6'));
    EXPECT_EQ(KivCp1251::toUnicode(bytes), text);
}
