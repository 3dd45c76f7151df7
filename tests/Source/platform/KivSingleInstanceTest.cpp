/*
 * Checks that a data folder can be claimed by one KivSingleInstance at a time, using real local
 * sockets. A later claim on the same folder returns false and makes the holder emit
 * activationRequested, while a different folder gets its own socket. Holder and clients share one
 * thread here, so the holder can react only while the kivtest helpers run the event loop.
 */
#include "KivSingleInstance.h"
#include "KivTestWait.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir root_;
};

}  // namespace

TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstToTheFront) {
    KivSingleInstance first(root_.path());
    ASSERT_TRUE(first.claim()) << first.error().toStdString();
    QSignalSpy activated(&first, &KivSingleInstance::activationRequested);

    KivSingleInstance second(root_.path());
    // False together with an empty error is the normal "already running" answer, not a failure.
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.error().isEmpty());
    EXPECT_TRUE(kivtest::waitUntil([&] { return activated.count() == 1; }));

    KivSingleInstance other(root_.filePath(QStringLiteral("other")));
    EXPECT_TRUE(other.claim()) << "another data root is another instance";
    EXPECT_NE(other.socketPath(), first.socketPath());
}

TEST_F(SingleInstanceTest, TakesOverTheSocketOfAClientThatDied) {
    const QString path = KivSingleInstance::socketPathFor(root_.path());
    // A plain file at the socket's path plays the leftover of a dead process: the path is taken
    // but nobody listens there.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    KivSingleInstance instance(root_.path());
    EXPECT_TRUE(instance.claim()) << instance.error().toStdString();
    // The owner's bits are left out of the mask, so the check fails only if group or others can
    // read or write the socket.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions());
}

TEST_F(SingleInstanceTest, IgnoresAnythingButTheActivationLine) {
    KivSingleInstance instance(root_.path());
    ASSERT_TRUE(instance.claim());
    QSignalSpy activated(&instance, &KivSingleInstance::activationRequested);
    for (const QByteArray& line : {QByteArray("quit\n"), QByteArray(100000, 'x'), QByteArray()}) {
        QLocalSocket client;
        client.connectToServer(instance.socketPath());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(line);
        client.waitForBytesWritten(1000);
        kivtest::processEventsFor(100ms);
    }
    // A signal that must not come can only be shown by giving it time to arrive.
    kivtest::processEventsFor(1200ms);
    EXPECT_EQ(activated.count(), 0);
}
