// The application's status numbers against the wire, both ways.
#include <gtest/gtest.h>

#include "KivStatusTable.h"

namespace {

struct StatusRow {
    const char* name;
    int status;
    quint32 wire;
    const char* uri;
    int titleString;  // 0: none
};

class StatusToWire : public ::testing::TestWithParam<StatusRow> {};

TEST_P(StatusToWire, GivesWireStatusUriAndTitle) {
    const StatusRow& row = GetParam();
    EXPECT_EQ(KivStatusTable::statusInt(row.status), row.wire);
    EXPECT_EQ(KivStatusTable::statusUri(row.status), QString::fromUtf8(row.uri));
    EXPECT_EQ(KivStatusTable::statusTitleString(row.status), row.titleString);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusToWire,
    ::testing::Values(
        StatusRow{"online", 1, 1, "STATUS_ONLINE", 351},
        StatusRow{"away", 2, 2, "STATUS_AWAY", 352}, StatusRow{"dnd", 5, 4, "status_dnd", 354},
        StatusRow{"chat", 6, 4, "status_chat", 355},
        StatusRow{"invisible", 7, 0x80000001u, "STATUS_INVISIBLE", 353},
        StatusRow{"connecting", 8, 8, " ", 0}, StatusRow{"offline", 9, 0, "", 350},
        StatusRow{"notAuthorized", 10, 10, " ", 0}, StatusRow{"temporary", 11, 11, " ", 0},
        StatusRow{"phone", 12, 12, " ", 0}, StatusRow{"firstUser", 13, 4, "status_4", 0},
        StatusRow{"user56", 56, 4, "status_47", 0}, StatusRow{"lastUser", 62, 4, "status_53", 0},
        StatusRow{"gap34", 34, 4, " ", 0}, StatusRow{"gap40", 40, 4, " ", 0},
        StatusRow{"zero", 0, 0, " ", 0}, StatusRow{"three", 3, 3, " ", 0},
        StatusRow{"four", 4, 4, " ", 0}, StatusRow{"pastUser", 63, 63, " ", 0},
        StatusRow{"negative", -1, 0xFFFFFFFFu, " ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct WireRow {
    const char* name;
    quint32 wire;
    const char* uri;  // nullptr: none
    int status;
};

class WireToStatus : public ::testing::TestWithParam<WireRow> {};

TEST_P(WireToStatus, GivesApplicationStatus) {
    const WireRow& row = GetParam();
    const QString uri = row.uri ? QString::fromUtf8(row.uri) : QString();
    EXPECT_EQ(KivStatusTable::appStatus(row.wire, uri), row.status);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, WireToStatus,
    ::testing::Values(WireRow{"offline", 0, nullptr, 9}, WireRow{"online", 1, nullptr, 1},
                      WireRow{"away", 2, nullptr, 2}, WireRow{"three", 3, nullptr, 9},
                      WireRow{"invisibleWithUri", 0x80000004u, "status_5", 7},
                      WireRow{"invisibleOnline", 0x80000001u, "STATUS_INVISIBLE", 7},
                      WireRow{"dnd", 4, "status_dnd", 5}, WireRow{"chat", 4, "status_chat", 6},
                      WireRow{"user4", 4, "status_4", 13}, WireRow{"user53", 4, "status_53", 62},
                      WireRow{"notAStatus25", 4, "status_25", 9},
                      WireRow{"notAStatus31", 4, "status_31", 9},
                      WireRow{"pastRange", 4, "status_54", 9},
                      WireRow{"leadingZero", 4, "status_04", 9},
                      WireRow{"otherCase", 4, "STATUS_DND", 9}, WireRow{"noUri", 4, nullptr, 9},
                      WireRow{"otherWord", 5, nullptr, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Every status the application sends comes back as itself.
TEST(StatusRoundTrip, EverySentStatusComesBack) {
    for (int status : {1, 2, 5, 6, 7, 9}) {
        EXPECT_EQ(KivStatusTable::appStatus(KivStatusTable::statusInt(status),
                                            KivStatusTable::statusUri(status)),
                  status)
            << status;
    }
    for (int status = 13; status <= 62; ++status) {
        if (status == 34 || status == 40) continue;
        EXPECT_EQ(KivStatusTable::appStatus(KivStatusTable::statusInt(status),
                                            KivStatusTable::statusUri(status)),
                  status)
            << status;
    }
}

}  // namespace
