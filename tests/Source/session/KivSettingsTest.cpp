#include "KivAccountKeys.h"
#include "KivSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SettingsFile : public ::testing::Test {
  protected:
    QString fullPath(const QStringList& file) const { return root_.path(file); }
    QByteArray contents(const QStringList& file) const {
        QFile f(fullPath(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeRaw(const QStringList& file, const QByteArray& bytes) {
        ASSERT_TRUE(KivSettings::prepare(root_, file));
        QFile f(fullPath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
};

TEST_F(SettingsFile, FirstAccountFileCreatesRootAndAccountDirectory) {
    const QStringList file = KivSettings::accountFile("user@quorla.test");
    {
        KivSettings settings(root_, file);
        ASSERT_TRUE(settings.isValid());
        EXPECT_TRUE(QDir(root_.root() + "/user@quorla.test").exists());
        EXPECT_FALSE(KivSettings::configFileExists(root_, file)) << "nothing written before flush";
        settings.set("lastStatus", "2");
        settings.set("statusDescription", QString());
        ASSERT_TRUE(settings.flush());
    }
    EXPECT_EQ(KivSettings::getOnly(root_, file, "lastStatus"), "2");
    EXPECT_EQ(KivSettings::getOnly(root_, file, "statusDescription", "x"), "")
        << "null is stored as empty";
    EXPECT_EQ(KivSettings::getOnly(root_, file, "missing", "x"), "x");
    EXPECT_TRUE(KivSettings::getOnly(root_, file, "missing").isNull());
    EXPECT_EQ(QFile(fullPath(file)).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(SettingsFile, GetOnlyOfAnUnreadableFileIsNullNotTheDefault) {
    EXPECT_TRUE(KivSettings::getOnly(root_, KivSettings::globalFile(), "a", "default").isNull());
    EXPECT_TRUE(KivSettings::getOnly(root_, {"..", "etc"}, "a", "default").isNull());
}

TEST_F(SettingsFile, ServerNamesNeverAddPathLevels) {
    const QStringList file = KivSettings::accountFile("../evil/x@y");
    EXPECT_EQ(file.size(), 2);
    KivSettings settings(root_, file);
    ASSERT_TRUE(settings.isValid());
    EXPECT_TRUE(settings.fullPath().startsWith(root_.root() + "/"));
    EXPECT_EQ(QFileInfo(settings.fullPath()).dir().dirName(),
              KivDataRoot::escapeName("../evil/x@y"));
    EXPECT_EQ(KivSettings::keyComponent("a/b@c"), "a%2Fb@c");
    EXPECT_EQ(KivSettings::keyComponent("friend@quorla.test"), "friend@quorla.test");
    EXPECT_EQ(KivAccountKeys::contactDetail("a/b@c", "birthday"), "contacts/a%2Fb@c/details/birthday");
    EXPECT_EQ(KivAccountKeys::contactNotify("%1@x.y"), "contacts/%251@x.y/notify");
}

TEST_F(SettingsFile, AccountsAreDirectoriesWithExactlyOneAt) {
    EXPECT_FALSE(KivSettings::getAccounts(root_).has_value()) << "no data root yet";
    for (const char* name : {"one@quorla.test", "noat", "two@@quorla.test", "a@b@c"})
        ASSERT_TRUE(QDir().mkpath(root_.root() + "/" + name));
    writeRaw({"file@quorla.test"}, "x");
    std::optional<QStringList> accounts = KivSettings::getAccounts(root_);
    ASSERT_TRUE(accounts.has_value());
    EXPECT_EQ(*accounts, QStringList{"one@quorla.test"});
}

struct TypedCase {
    const char* name;
    const char* stored;
    bool boolValue;  // default true
    int intValue;    // default 10
};

class SettingsTypedRead : public SettingsFile, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(SettingsTypedRead, BadTextsGiveTheDefault) {
    KivSettings settings(root_, KivSettings::globalFile());
    settings.set("k", GetParam().stored);
    EXPECT_EQ(settings.getBool("k", true), GetParam().boolValue);
    EXPECT_EQ(settings.getInt("k", 10), GetParam().intValue);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsTypedRead,
                         ::testing::Values(TypedCase{"yes", "Y", true, 10},
                                           TypedCase{"no", "N", false, 10},
                                           TypedCase{"lower_case_no", "n", true, 10},
                                           TypedCase{"decimal", "42", true, 42},
                                           TypedCase{"negative", "-3", true, -3},
                                           TypedCase{"text", "abc", true, 10},
                                           TypedCase{"trailing_text", "12abc", true, 10},
                                           TypedCase{"too_big", "99999999999", true, 10},
                                           TypedCase{"empty", "", true, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, TypedValuesRoundTrip) {
    {
        KivSettings settings(root_, KivSettings::globalFile());
        settings.setDouble("general/window_w", 512.25);
        settings.setColor("messages/background", QColor(0x12, 0x34, 0x56));
        settings.setDate("contacts/a@b.c/details/birthday", QDate(2000, 2, 29));
        settings.setDateTime("contacts/a@b.c/details/saved",
                             QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        settings.set("text", "line1\nline2\t\\ = # end");
        ASSERT_TRUE(settings.flush());
    }
    KivSettings settings(root_, KivSettings::globalFile());
    EXPECT_EQ(settings.get("general/window_w"), "512.250000");
    EXPECT_DOUBLE_EQ(settings.getDouble("general/window_w", 0), 512.25);
    EXPECT_EQ(settings.get("messages/background"), QString::number(0x123456));
    EXPECT_EQ(settings.getColor("messages/background", Qt::white), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(settings.getDate("contacts/a@b.c/details/birthday"), QDate(2000, 2, 29));
    EXPECT_EQ(settings.getDateTime("contacts/a@b.c/details/saved"),
              QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(settings.get("text"), "line1\nline2\t\\ = # end");
    EXPECT_EQ(settings.getColor("missing", Qt::white), QColor(Qt::white));
    EXPECT_FALSE(settings.getDate("text").isValid());
}

TEST_F(SettingsFile, DamagedFileKeepsWhatIsReadable) {
    writeRaw(KivSettings::globalFile(),
             QByteArray("common/idleTime=15\n=orphan value\n\x01\x02\xff\xfe=\xff\n") +
                 QByteArray("\0\0=\0\n", 5) + "common/autostart=N\nbroken\\");
    KivSettings settings(root_, KivSettings::globalFile());
    EXPECT_EQ(settings.getInt("common/idleTime", 10), 15);
    EXPECT_FALSE(settings.getBool("common/autostart", true));
}

// Runs `body` in a child process whose files may not grow past `limit` bytes,
// as on a full disk; returns the child's exit status.
int runWithFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SettingsFile, FullDiskDuringFlushLeavesTheOldFile) {
    {
        KivSettings settings(root_, KivSettings::globalFile());
        settings.set("general/last_account", "user@quorla.test");
        ASSERT_TRUE(settings.flush());
    }
    const QByteArray before = contents(KivSettings::globalFile());
    int status = runWithFileSizeLimit(4096, [this] {
        KivSettings settings(root_, KivSettings::globalFile());
        settings.set("big", QString(100000, u'x'));
        return !settings.flush();  // success here means the failure was reported
    });
    EXPECT_EQ(status, 0) << "flush must report the failed write";
    EXPECT_EQ(contents(KivSettings::globalFile()), before);
    EXPECT_EQ(QDir(root_.root()).entryList(QDir::Files), QStringList{"data.vtq"})
        << "no temporary file left";
}

}  // namespace
