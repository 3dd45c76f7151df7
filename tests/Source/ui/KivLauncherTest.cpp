// The launcher starts the client again once the old process has ended, with
// its arguments passed as they are: no shell ever reads them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "KivRestart.h"
#include "KivTestWait.h"

using namespace std::chrono_literals;

namespace {

// Whether the client was started is read from the file its script writes. As long as that file is
// missing or empty, readOutput gives an empty string, which the cases take as "not started".
class LauncherTest : public ::testing::Test {
  protected:
    // A stand-in for the client in a folder whose name a shell would read as
    // two commands; it writes the arguments it got.
    QString makeClient() {
        QDir(dir_.path()).mkpath(kOddFolder);
        const QString path = QDir(dir_.path()).filePath(QString(kOddFolder) + "/client");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The script joins its arguments with spaces, so a single argument "updated" gives the
        // line "started updated". The newline that echo adds is trimmed again in readOutput.
        file.write(QString("#!/bin/sh\necho \"started $*\" > '%1'\n").arg(output()).toUtf8());
        file.close();
        // The file is closed first so its text is complete on disk. The execute permission is what
        // sets it apart from the plain file in the refusal cases.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString output() const { return dir_.filePath("arguments"); }
    QString readOutput() const {
        QFile file(output());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    // Holds spaces and a semicolon, so a path that is split at either one no longer names the
    // script and its output never appears.
    static constexpr const char* kOddFolder = "a b; touch injected";
    QTemporaryDir dir_;
};

TEST_F(LauncherTest, WaitsForTheOldProcessThenStartsTheClientUpdated) {
    const QString client = makeClient();
    QProcess old;
    // Thirty seconds is far longer than the 300 ms check below, so the old process cannot end by
    // itself before the test kills it.
    old.start("sleep", {"30"});
    ASSERT_TRUE(old.waitForStarted());
    ASSERT_TRUE(KivRestart::startLauncher(KIV_LAUNCHER_PROGRAM, client, old.processId(), true));
    kivtest::processEventsFor(300ms);
    EXPECT_TRUE(readOutput().isEmpty()) << "started while the old process ran";
    old.kill();
    // Waiting also collects the ended child. Until that happens a killed process keeps its process
    // id, and a launcher watching that id could still see it as present.
    old.waitForFinished();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !readOutput().isEmpty(); }, 5s));
    EXPECT_EQ(readOutput(), "started updated");
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath("injected")));
    EXPECT_FALSE(QFile::exists("injected"));
}

// The temporary paths are not known when the cases are listed, so the arguments carry placeholder
// words which the test replaces once its folder exists.
struct RefusalCase {
    const char* name;
    QStringList arguments;  // "CLIENT": the stand-in's path; "PLAIN": a file that is not a program
};

class LauncherRefusalTest : public LauncherTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LauncherRefusalTest, RefusesAndStartsNothing) {
    const QString client = makeClient();
    QStringList arguments = GetParam().arguments;
    // The replacement is case-sensitive, so the lower-case "client" in the relative path case
    // stays as it is.
    arguments.replaceInStrings("CLIENT", client);
    QFile plain(dir_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    arguments.replaceInStrings("PLAIN", plain.fileName());
    QProcess launcher;
    launcher.start(KIV_LAUNCHER_PROGRAM, arguments);
    // Where the process id is 1, a launcher that accepted its arguments would wait for a process
    // that lasts as long as the system. The five-second limit turns that into a failure instead of
    // a hanging test.
    ASSERT_TRUE(launcher.waitForFinished(5000));
    EXPECT_NE(launcher.exitCode(), 0);
    EXPECT_TRUE(readOutput().isEmpty());
}

// The cases break the argument rules one at a time: an absolute path, an executable file, a
// numeric process id, a known third word, and at least two arguments.
INSTANTIATE_TEST_SUITE_P(Arguments, LauncherRefusalTest,
                         ::testing::Values(RefusalCase{"RelativePath", {"client", "1"}},
                                           RefusalCase{"NotExecutable", {"PLAIN", "1"}},
                                           RefusalCase{"PidNotANumber", {"CLIENT", "12; reboot"}},
                                           RefusalCase{"UnknownThirdArgument",
                                                       {"CLIENT", "1", "--evil"}},
                                           RefusalCase{"TooFew", {"CLIENT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The process id is passed as decimal text, and the word "updated" is added only when the flag is
// set. The launcher is expected beside the client, under the client's name with "-launcher"
// appended.
TEST(Restart, LauncherArguments) {
    EXPECT_EQ(KivRestart::launcherArguments("/opt/kiv/kiv", 42, false),
              (QStringList{"/opt/kiv/kiv", "42"}));
    EXPECT_EQ(KivRestart::launcherArguments("/opt/kiv/kiv", 42, true),
              (QStringList{"/opt/kiv/kiv", "42", "updated"}));
    EXPECT_EQ(KivRestart::launcherPath("/opt/kiv/kiv"), "/opt/kiv/kiv-launcher");
}

}  // namespace
