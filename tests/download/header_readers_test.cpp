/*
 * Feeds raw HTTP header text to four readers and compares the status, MIME type, modification date
 * and length they return with the values in one table row. A row states an expectation for the
 * whole set, so it also fixes what a reader gives when its field is absent: status 0, mtUnknown,
 * date 0 and length 0. The rows run as separately named parameterized tests, and one plain test at
 * the end covers date fields at the 32-bit maximum.
 */
#include "header_readers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HeaderCase {
    const char* name;
    std::string header;
    uint32_t status;
    TMimeType mimeType;
    // Seconds since the epoch in UTC; 0 stands for both a missing and an unreadable date.
    time_t lastModified;
    uint32_t size;
};

// GoogleTest finds this overload through the argument's namespace; without it a failing row would
// be printed as the raw bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class HeaderReadersTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderReadersTest, ReadsFields) {
    const HeaderCase& c = GetParam();
    EXPECT_EQ(getStatusCode(c.header), c.status);
    EXPECT_EQ(getMimeType(c.header), c.mimeType);
    EXPECT_EQ(getModificationDate(c.header), c.lastModified);
    EXPECT_EQ(getContentLength(c.header), c.size);
}

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kDate = "Last-Modified: Sat, 29 Oct 1994 19:43:31 GMT\r\n";

// The rows are built at start-up from kOk and kDate, so those two must stay defined above. In the
// long type row, 120 fillers plus the 9 characters of image/png make a word of 129. A length of
// 99999999999 exceeds 4294967295 and is held at that maximum, not wrapped.
const HeaderCase kHeaderCases[] = {
    {"Complete", kOk + "Content-Type: image/png\r\n" + kDate + "Content-Length: 1234\r\n\r\n", 200,
     mtImagePng, 783459811, 1234},
    {"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\n", 404, mtUnknown, 0, 10},
    {"HttpTwoStatusLine", "HTTP/2 204 \r\n\r\n", 204, mtUnknown, 0, 0},
    {"NoStatusLine", "Content-Length: 5\r\n\r\n", 0, mtUnknown, 0, 5},
    {"StatusWithoutNumber", "HTTP/1.1 OK\r\n\r\n", 0, mtUnknown, 0, 0},
    {"Empty", "", 0, mtUnknown, 0, 0},
    {"TypeWithParameter", kOk + "Content-Type: image/png;charset=x\r\n", 200, mtImagePng, 0, 0},
    {"TypeJpeg", kOk + "Content-Type: image/jpeg\r\n", 200, mtImageJpeg, 0, 0},
    {"TypeGif", kOk + "Content-Type: image/gif\r\n", 200, mtImageGif, 0, 0},
    {"TypeJpgIsUnknown", kOk + "Content-Type: image/jpg\r\n", 200, mtUnknown, 0, 0},
    {"LowerCaseNameNotSeen", kOk + "content-type: image/png\r\ncontent-length: 9\r\n", 200,
     mtUnknown, 0, 0},
    {"NameOnlyAtLineStart", kOk + "X-Content-Type: image/png\r\n", 200, mtUnknown, 0, 0},
    {"FirstMatchingLineWins", kOk + "Content-Type: text/html\r\nContent-Type: image/png\r\n", 200,
     mtUnknown, 0, 0},
    {"EmptyTypeLineSkipped", kOk + "Content-Type:\r\nContent-Type: image/gif\r\n", 200, mtImageGif,
     0, 0},
    {"TypeWordCutAt127", kOk + "Content-Type: " + std::string(120, 'x') + "image/png\r\n", 200,
     mtUnknown, 0, 0},
    {"FieldsAfterEmptyLineNotSeen", kOk + "\r\nContent-Length: 77\r\n", 200, mtUnknown, 0, 0},
    {"LineFeedOnlyLines", "HTTP/1.0 200 OK\nContent-Length: 3\n\n", 200, mtUnknown, 0, 3},
    {"LengthWithoutDigits", kOk + "Content-Length: abc\r\n", 200, mtUnknown, 0, 0},
    {"LengthAbove32BitsSaturates", kOk + "Content-Length: 99999999999\r\n", 200, mtUnknown, 0,
     UINT32_MAX},
    {"DateMonthFoundInsideWord", kOk + "Last-Modified: Sat, 29 xOctx 1994 19:43:31 GMT\r\n", 200,
     mtUnknown, 783459811, 0},
    {"DateWithUnknownMonth", kOk + "Last-Modified: Sat, 29 Okt 1994 19:43:31 GMT\r\n", 200,
     mtUnknown, 0, 0},
    {"DateMissingSeconds", kOk + "Last-Modified: Sat, 29 Oct 1994 19:43 GMT\r\n", 200, mtUnknown, 0,
     0},
    {"DateInOtherFormat", kOk + "Last-Modified: Saturday, 29-Oct-94 19:43:31 GMT\r\n", 200,
     mtUnknown, 0, 0},
    {"DateWeekDayWordTooLong", kOk + "Last-Modified: Saturdayyyyyyyyyy, 29 Oct 1994 19:43:31\r\n",
     200, mtUnknown, 0, 0},
    {"DateLeapDay", kOk + "Last-Modified: Thu, 29 Feb 2024 00:00:00 GMT\r\n", 200, mtUnknown,
     1709164800, 0},
};

// The row names become test names, so they must be unique and use letters, digits or underscores
// only.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderReadersTest, testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each field may hold up to 32 bits; the sanitizer build catches an overflow.
TEST(ModificationDateTest, HugeFieldsDoNotOverflow) {
    // Day and year are both 4294967295, so turning them into seconds needs 64-bit arithmetic to
    // stay positive.
    EXPECT_GT(getModificationDate("Last-Modified: X 4294967295 Dec 4294967295 99:99:99\r\n"), 0);
}

}  // namespace
