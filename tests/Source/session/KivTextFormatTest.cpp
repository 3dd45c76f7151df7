/*
 * Checks how KivTextFormat::fill puts a list of strings into a format's placeholders. Each row of
 * the table becomes one named test, which compares the filled text with the expected text; both
 * pass through UTF-8, so non-ASCII rows compare as characters.
 */
#include "KivTextFormat.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* name;
    const char* format;
    QStringList values;
    const char* expected;
};

class TextFormatFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(TextFormatFill, FillsByPosition) {
    EXPECT_EQ(KivTextFormat::fill(QString::fromUtf8(GetParam().format), GetParam().values),
              QString::fromUtf8(GetParam().expected));
}

// A numbered placeholder picks its value by position: "%2$@ before %1$@" with one, two gives "two
// before one". A placeholder without a value becomes empty, while a percent sign that starts no
// known placeholder stays. The hostile rows require that inserted values are not scanned again.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, TextFormatFill,
    ::testing::Values(
        FillCase{"object_placeholders_in_order",
                 "Remove %@ from %@?",
                 {"a@x", "Friends"},
                 "Remove a@x from Friends?"},
        FillCase{
            "c_placeholders_in_order", "%s is %d, %i, %u", {"x", "1", "2", "3"}, "x is 1, 2, 3"},
        FillCase{"numbered_printf", "%2$@ before %1$@", {"one", "two"}, "two before one"},
        FillCase{"numbered_qt_style", "%2 then %1, %1", {"a", "b"}, "b then a, a"},
        FillCase{
            "two_digit_number", "%10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        FillCase{"zero_padded_width", "smile%02d", {"7"}, "smile07"},
        FillCase{"length_modifier", "%ld bytes", {"12"}, "12 bytes"},
        FillCase{"percent_escape", "100%% sure", {}, "100% sure"},
        FillCase{"lone_percent_kept", "100% sure, 5%", {}, "100% sure, 5%"},
        FillCase{"unknown_conversion_kept", "%y %", {"v"}, "%y %"},
        FillCase{"missing_values_empty", "[%@][%@][%3]", {"only"}, "[only][][]"},
        FillCase{
            "hostile_value_not_read", "%@ said %@", {"%s%n%x", "%1$@%%"}, "%s%n%x said %1$@%%"},
        FillCase{"hostile_value_numbered", "%1 / %1", {"%1%2%n"}, "%1%2%n / %1%2%n"},
        FillCase{"non_ascii", "«%@»", {"Привет"}, "«Привет»"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
