/*
 * Runs KivPasswordStore and KivSettingsController against a live secret service. One daemon serves
 * the whole suite, while each test gets its own temporary data directory. Answers come through
 * callbacks, so a test starts a request, waits until the callback has filled a local, and then
 * compares what the data file and the secret service hold.
 */
#include "KivPasswordStore.h"
#include "KivSecretServiceDaemon.h"
#include "KivSecretStore.h"
#include "KivSettings.h"
#include "KivSettingsController.h"
#include "KivTestWait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Saved passwords with a secret service running: the data files hold only
// the marker, the secret store the password.
class PasswordsInSecretStore : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { daemon_ = new kivtest::SecretServiceDaemon; }
    static void TearDownTestSuite() {
        delete daemon_;
        daemon_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a daemon that did not start
        // is reported once per test instead of as a string of timeouts.
        ASSERT_TRUE(daemon_->failure().isEmpty()) << daemon_->failure().toStdString();
    }

    QByteArray fileBytes(const QStringList& file) const {
        QFile f(root_.path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Asks the secret service directly, bypassing the password store. Both "not found" and no
    // answer within 40 s give nullopt.
    std::optional<QString> secret(const QString& name) {
        std::optional<QString> result;
        bool answered = false;
        secrets_.read(name, [&](bool found, const QString& value, const QString&) {
            answered = true;
            if (found) result = value;
        });
        kivtest::waitUntil([&] { return answered; }, 40s);
        return result;
    }

    static kivtest::SecretServiceDaemon* daemon_;
    QTemporaryDir dir_;
    // Declaration order matters: root_ needs the path of dir_, and store_ is built from root_ and
    // secrets_.
    KivDataRoot root_{dir_.path() + "/Vtq"};
    KivSecretStore secrets_;
    KivPasswordStore store_{root_, &secrets_, KivPasswordCipher::Key{}};
};

kivtest::SecretServiceDaemon* PasswordsInSecretStore::daemon_ = nullptr;

TEST_F(PasswordsInSecretStore, AccountPasswordLivesOnlyInTheSecretStore) {
    const KivPasswordSlot slot = KivPasswordSlot::account("user@quorla.test");
    std::optional<std::pair<bool, QString>> saved;
    store_.save(slot, "demo-password", [&](bool ok, const QString& error) { saved = {ok, error}; });
    ASSERT_TRUE(kivtest::waitUntil([&] { return saved.has_value(); }, 40s));
    EXPECT_TRUE(saved->first);
    EXPECT_EQ(saved->second, "") << "no fallback with a running secret service";
    EXPECT_EQ(KivSettings::getOnly(root_, slot.file, slot.key), KivPasswordStore::kInSecretStore);
    EXPECT_FALSE(fileBytes(slot.file).contains("demo-password"));
    EXPECT_EQ(secret(slot.secretName), "demo-password");

    std::optional<QString> loaded;
    store_.load(slot, [&](bool found, const QString& password, const QString&) {
        // The placeholder lets a "not found" answer end the wait and show up in the comparison
        // below, instead of looking like a timeout.
        loaded = found ? password : QString("<not found>");
    });
    ASSERT_TRUE(kivtest::waitUntil([&] { return loaded.has_value(); }, 40s));
    EXPECT_EQ(loaded, "demo-password");

    bool removed = false;
    store_.remove(slot, [&](bool ok, const QString&) { removed = ok; });
    ASSERT_TRUE(kivtest::waitUntil([&] { return removed; }, 40s));
    EXPECT_EQ(KivSettings::getOnly(root_, slot.file, slot.key), "");
    EXPECT_EQ(secret(slot.secretName), std::nullopt)
        << "removing the account's password removes the secret";
}

TEST_F(PasswordsInSecretStore, ProxyPasswordArrivesAfterARestart) {
    {
        KivSettingsController settings(root_, store_);
        // Lets the controller's first load finish before the settings change, so the two cannot
        // overlap.
        ASSERT_TRUE(kivtest::waitUntil([&] { return !settings.isProxyPasswordPending(); }, 40s));
        settings.setConnectionSettings(
            {KivProxySocks5, "proxy.test", 1080, true, "me", "proxy-secret"});
        // setConnectionSettings gives no callback here, so the secret itself is polled until it
        // appears.
        ASSERT_TRUE(kivtest::waitUntil([&] { return secret("proxy") == "proxy-secret"; }, 40s));
    }
    EXPECT_FALSE(fileBytes(KivSettings::globalFile()).contains("proxy-secret"));
    KivSettingsController settings(root_, store_);
    // The spy is attached after construction, so the one counted signal must come from the
    // password arriving later.
    QSignalSpy changed(&settings, &KivSettingsController::connectionSettingsChanged);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !settings.isProxyPasswordPending(); }, 40s));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settings.getConnectionSettings().connPassword, "proxy-secret");
}

}  // namespace
