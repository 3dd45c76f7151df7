// The status list file: the defaults when it is missing, what is written is
// read back, and a damaged file costs only the positions it damaged.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "KivCustomStatuses.h"
#include "KivSettings.h"

namespace {

const QString kAccount = QStringLiteral("ann@kiv.test");

class CustomStatuses : public ::testing::Test {
  protected:
    QString filePath() const {
        return root_.path(KivSettings::accountFile(kAccount, "statuses.vtq"));
    }
    // Writes raw bytes past the KivSettings format, so that damaged content reaches the reader
    // unchanged.
    void writeFile(const QByteArray& bytes) {
        ASSERT_TRUE(
            KivSettings::prepare(root_, KivSettings::accountFile(kAccount, "statuses.vtq")));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Each of these members is built from the one before it, so their order must be kept.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    KivCustomStatuses statuses_{root_, kAccount};
};

TEST_F(CustomStatuses, MissingFileIsCreatedWithTheDefaults) {
    // Constructing statuses_ leaves the disk alone; it is the first read that creates the file.
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_EQ(statuses_.readStatuses(), KivCustomStatuses::defaults());
    EXPECT_TRUE(QFile::exists(filePath()));
    // A separate KivSettings reads the keys back, which checks the stored format itself. Keys
    // count positions from 1, while the list in memory counts from 0.
    KivSettings file(root_, KivSettings::accountFile(kAccount, "statuses.vtq"));
    EXPECT_EQ(file.get("status1/title"), QStringLiteral("Работаю"));
    EXPECT_EQ(file.get("status1/state"), "On");
    EXPECT_EQ(file.get("status1/image"), "rabotau");
    EXPECT_EQ(file.get("status1/status"), "31");
    EXPECT_EQ(file.get("status5/status"), "36");
}

TEST_F(CustomStatuses, WrittenStatusesAreReadBack) {
    KivCustomStatusList list = KivCustomStatuses::defaults();
    list[1] = {17, QStringLiteral("Сплю до обеда"), "gizn_gavno", false};
    // This title has 40 characters on purpose, to go over the limit when it is saved.
    list[4] = {62, QString(40, u'x'), "music1", true};
    ASSERT_TRUE(statuses_.saveStatuses(list));
    list[4].title = QString(32, u'x');  // titles are kept to 32 characters
    EXPECT_EQ(statuses_.readStatuses(), list);
    EXPECT_EQ(statuses_.titleForStatus(17), QStringLiteral("Сплю до обеда"));
    // The first row was not changed, so its default title must survive the save.
    EXPECT_EQ(statuses_.titleForStatus(31), QStringLiteral("Работаю"));
    // A number without a custom title gives an empty string, not some other row's title.
    EXPECT_EQ(statuses_.titleForStatus(13), QString());
    EXPECT_EQ(statuses_.titleForStatus(2), QString());
}

struct DamageCase {
    const char* name;
    QByteArray file;
    // Positions (1-5) expected to differ from the defaults, with their value.
    std::vector<std::pair<int, KivStatusContainer>> changed;
};

class DamagedStatusFile : public CustomStatuses,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStatusFile, KeepsWhatCanBeRead) {
    // The damaged file must be in place before the first read, since a missing file would be
    // replaced with the defaults.
    writeFile(GetParam().file);
    KivCustomStatusList expected = KivCustomStatuses::defaults();
    // Case positions follow the file's numbering from 1, so each is shifted down by one for the
    // list.
    for (const auto& [position, status] : GetParam().changed)
        expected[size_t(position - 1)] = status;
    EXPECT_EQ(statuses_.readStatuses(), expected);
}

// A complete entry for position 2. Cases put damage after it to show that a good position is still
// read.
const QByteArray kGoodSecond =
    "status2/title=Ем\nstatus2/state=Off\nstatus2/image=em\nstatus2/status=15\n";

// A position is taken whole or not at all: position 3 without a picture falls back to the default,
// title included. The number "4x" is refused, not read as 4, and status 1 is refused because it is
// a base status. In the cut file position 5 has lost its picture and number. Garbage needs its
// explicit length because a leading zero byte would otherwise end the array.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStatusFile,
    ::testing::Values(
        DamageCase{"Garbage", QByteArray("\x00\xff\xfe[[[=\n\x01", 10), {}},
        DamageCase{"Empty", QByteArray(), {}},
        DamageCase{"GoodPositionIsRead", kGoodSecond, {{2, {15, "Ем", "em", false}}}},
        DamageCase{
            "MissingPictureKeepsTheDefault",
            kGoodSecond + "status3/title=Без картинки\nstatus3/state=On\nstatus3/status=16\n",
            {{2, {15, "Ем", "em", false}}}},
        DamageCase{"BaseStatusNumberKeepsTheDefault",
                   "status1/title=Онлайн\nstatus1/state=On\nstatus1/image=x\nstatus1/status=1\n",
                   {}},
        DamageCase{"NumberThatIsNoNumberKeepsTheDefault",
                   "status4/title=T\nstatus4/state=On\nstatus4/image=x\nstatus4/status=4x\n",
                   {}},
        DamageCase{"CutInTheMiddle",
                   kGoodSecond + "status5/title=Обре\nstatus5/ima",
                   {{2, {15, "Ем", "em", false}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
