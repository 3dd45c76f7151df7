// Sounds played through a real sound server: PulseAudio with a null sink in
// a temporary folder. A separate program from the other platform tests,
// because the audio backend looks for its server once per process.
#include "KivSound.h"
#include "KivTestProcess.h"
#include "KivTestWait.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class SoundServerTest : public ::testing::Test {
  protected:
    // One server serves the whole suite. A failed start is stored instead of asserted here, so
    // that SetUp can first skip where the program is not installed.
    static void SetUpTestSuite() {
        server_ = new Server;
        server_->failure = start(*server_);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        // This check has to come before the assertion: without the program the start has failed
        // too, and the test would fail instead of being skipped.
        if (!QFileInfo(QStringLiteral("/usr/bin/pulseaudio")).isExecutable())
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(server_->failure.isEmpty()) << server_->failure.toStdString();
    }

  private:
    // Members are destroyed in reverse order, so the process object goes before the folder that
    // holds its socket.
    struct Server {
        QTemporaryDir directory;
        kivtest::TestProcess pulseaudio;
        QString failure;
    };

    static QString start(Server& server) {
        if (!server.directory.isValid()) return QStringLiteral("no temporary folder");
        const QString socket = server.directory.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both folders point into the temporary one, which keeps the server away from the user's
        // own settings and runtime files.
        environment.insert(QStringLiteral("HOME"), server.directory.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.directory.path());
        // The -n option skips the default startup script, so only the two modules named here are
        // loaded. An idle time of -1 keeps the server alive between tests, when no client is
        // connected.
        if (!server.pulseaudio.start(
                QStringLiteral("/usr/bin/pulseaudio"),
                {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                 QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                 QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                 QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                 QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1")
                     .arg(socket)},
                environment))
            return server.pulseaudio.error();
        // A started process is not yet a ready one. The socket file appearing is the sign that
        // clients can connect; if it doesn't within 10 seconds, the server's own output becomes
        // the failure text.
        if (!kivtest::waitUntil([&] { return QFileInfo::exists(socket); }, 10s))
            return QString::fromUtf8(server.pulseaudio.process().readAllStandardError());
        // Set in the test process itself, because the sounds are played from here, and before any
        // test creates one.
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return {};
    }

    static Server* server_;
};

SoundServerTest::Server* SoundServerTest::server_ = nullptr;

}  // namespace

TEST_F(SoundServerTest, PlaysToTheEndByItself) {
    auto sound = KivSound::builtIn(QStringLiteral("message"));
    ASSERT_NE(sound, nullptr);
    sound->play();
    // Waiting for the start first matters: a sound that has not begun is also "not playing", and
    // the next check would pass at once.
    ASSERT_TRUE(kivtest::waitUntil([&] { return sound->isPlaying(); }, 5s));
    EXPECT_TRUE(kivtest::waitUntil([&] { return !sound->isPlaying(); }, 5s));
}

TEST_F(SoundServerTest, StopsAndPlaysAgainFromTheStart) {
    auto sound = KivSound::builtIn(QStringLiteral("ring"));
    ASSERT_NE(sound, nullptr);
    sound->play();
    ASSERT_TRUE(kivtest::waitUntil([&] { return sound->isPlaying(); }, 5s));
    sound->stop();
    // The stop must be seen before playing again, or the following wait could be met by the first
    // run.
    EXPECT_TRUE(kivtest::waitUntil([&] { return !sound->isPlaying(); }, 2s));
    sound->play();
    EXPECT_TRUE(kivtest::waitUntil([&] { return sound->isPlaying(); }, 5s));
    // Playing while it plays starts it over; it keeps playing.
    sound->play();
    EXPECT_TRUE(kivtest::waitUntil([&] { return sound->isPlaying(); }, 5s));
}
