/*
 * Tests the password encryption by itself, then KivPasswordStore on top of it, first with no
 * secret store at all and then with one whose session bus has no secret service. The helpers save,
 * load and remove turn the store's callbacks into return values, so each test reads as a plain
 * sequence of steps. The tests compare both the answer and the text left in the settings file,
 * since a correct answer alone would not show how the password is kept.
 */
#include "KivPasswordCipher.h"
#include "KivPasswordStore.h"
#include "KivPrivateSessionBus.h"
#include "KivSecretStore.h"
#include "KivSettings.h"
#include "KivTestWait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// --- The encrypted form ----------------------------------------------------

class PasswordCipherRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordCipherRoundTrip, GivesThePasswordBack) {
    const QString password = QString::fromUtf8(GetParam());
    std::optional<QString> stored = KivPasswordCipher::encrypt(password, {});
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(KivPasswordCipher::isEncryptedForm(*stored));
    // Only "a" among the values is shorter than 8 characters. A single letter can turn up in
    // base64 text by chance, so the check would prove nothing there.
    if (password.size() >= 8) {
        EXPECT_FALSE(stored->contains(password)) << stored->toStdString();
    }
    EXPECT_EQ(KivPasswordCipher::decrypt(*stored, {}), password);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordCipherRoundTrip,
    ::testing::Values("a", "demo-password", "пароль с пробелом", "%s%n%x\\n=#",
                      "0123456789012345678901234567890123456789012345678901234567890123456789"));

TEST(PasswordCipher, EachValueHasItsOwnSalt) {
    // Same text and same key, yet the results must differ, or equal passwords could be spotted by
    // comparing files. Two failed encryptions would be equal nullopts, so they fail this check as
    // well.
    EXPECT_NE(KivPasswordCipher::encrypt("same", {}), KivPasswordCipher::encrypt("same", {}));
}

// One way to spoil a decryption: damage rewrites the stored text, and key is the one used to
// decrypt. Encryption uses the default key, so a case changes either the text or the key and
// leaves the other alone.
struct RefusedCase {
    const char* name;
    std::function<QString(const QString&)> damage;
    KivPasswordCipher::Key key;
};

class PasswordCipherRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PasswordCipherRefuses, FailsCleanly) {
    std::optional<QString> stored = KivPasswordCipher::encrypt("demo-password", {});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(KivPasswordCipher::decrypt(GetParam().damage(*stored), GetParam().key), std::nullopt);
}

// Cuts off the three characters of "v1:", decodes the rest, flips one bit and encodes it again.
// Length and base64 stay valid, so a refusal has to come from the content. A negative index counts
// from the end: with 60 raw bytes, -1 changes byte 59.
QString flipByte(const QString& stored, int index) {
    QByteArray raw = QByteArray::fromBase64(stored.mid(3).toLatin1());
    raw[index < 0 ? raw.size() + index : index] ^= 0x01;
    return "v1:" + QString::fromLatin1(raw.toBase64());
}

const auto kUnchanged = [](const QString& s) { return s; };

// The cases go from a wrong key, through single changed bytes, to text that is not in the stored
// form at all. "truncated" keeps 20 characters, which is the prefix plus 17 of base64, or 12 whole
// bytes; that ends well before byte 28, which the cipher case flips.
INSTANTIATE_TEST_SUITE_P(
    Stored, PasswordCipherRefuses,
    ::testing::Values(
        RefusedCase{
            "wrong_pass_phrase", kUnchanged, {"Another phrase", KivPasswordCipher::kDefaultSalt}},
        RefusedCase{"wrong_salt", kUnchanged, {KivPasswordCipher::kDefaultPassPhrase, "other"}},
        RefusedCase{"changed_salt_byte", [](const QString& s) { return flipByte(s, 0); }, {}},
        RefusedCase{"changed_cipher_byte", [](const QString& s) { return flipByte(s, 28); }, {}},
        RefusedCase{"changed_tag_byte", [](const QString& s) { return flipByte(s, -1); }, {}},
        RefusedCase{"truncated", [](const QString& s) { return s.left(20); }, {}},
        RefusedCase{"not_base64", [](const QString& s) { return s.left(10) + "!!!"; }, {}},
        RefusedCase{"no_prefix", [](const QString& s) { return s.mid(3); }, {}},
        RefusedCase{"plain_text", [](const QString&) { return QString("hunter2"); }, {}},
        RefusedCase{"empty", [](const QString&) { return QString(); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The store -------------------------------------------------------------

struct Saved {
    bool ok = false;
    // Can be set although ok is true: a save that fell back to the encrypted file succeeds and
    // still carries a message.
    QString error;
};
struct Loaded {
    bool found = false;
    QString password;
    // Tells two kinds of "not found" apart: empty when no password was saved, filled when
    // something is stored but cannot be read.
    QString error;
};

// Runs the event loop until the store answers. nullopt means that no answer came within 40 s,
// which differs from an answer with ok set to false.
std::optional<Saved> save(KivPasswordStore& store, const KivPasswordSlot& slot,
                          const QString& password) {
    std::optional<Saved> result;
    store.save(slot, password, [&](bool ok, const QString& error) { result = Saved{ok, error}; });
    kivtest::waitUntil([&] { return result.has_value(); }, 40s);
    return result;
}

std::optional<Loaded> load(KivPasswordStore& store, const KivPasswordSlot& slot) {
    std::optional<Loaded> result;
    store.load(slot, [&](bool found, const QString& password, const QString& error) {
        result = Loaded{found, password, error};
    });
    kivtest::waitUntil([&] { return result.has_value(); }, 40s);
    return result;
}

std::optional<Saved> remove(KivPasswordStore& store, const KivPasswordSlot& slot) {
    std::optional<Saved> result;
    store.remove(slot, [&](bool ok, const QString& error) { result = Saved{ok, error}; });
    kivtest::waitUntil([&] { return result.has_value(); }, 40s);
    return result;
}

class EncryptedFileStore : public ::testing::Test {
  protected:
    // The default "<missing>" separates an absent key from an empty value, so a comparison with ""
    // proves that the key is still there and was emptied.
    QString stored(const KivPasswordSlot& slot) const {
        return KivSettings::getOnly(root_, slot.file, slot.key, "<missing>");
    }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
    // With a null secret store, passwords go to the settings file in encrypted form.
    KivPasswordStore store_{root_, nullptr, KivPasswordCipher::Key{}};
    const KivPasswordSlot account_ = KivPasswordSlot::account("user@quorla.test");
};

TEST_F(EncryptedFileStore, SavesLoadsAndRemoves) {
    std::optional<Saved> saved = save(store_, account_, "demo-password");
    ASSERT_TRUE(saved && saved->ok) << (saved ? saved->error.toStdString() : "no answer");
    EXPECT_TRUE(KivPasswordCipher::isEncryptedForm(stored(account_)));
    QFile::Permissions mode = QFile(root_.path(account_.file)).permissions();
    // Only the read and write bits of group and others are tested. Mode 0600 leaves 0 here, while
    // 0644 would leave ReadGroup and ReadOther and fail.
    EXPECT_EQ(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              0);

    std::optional<Loaded> loaded = load(store_, account_);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->found);
    EXPECT_EQ(loaded->password, "demo-password");

    std::optional<Saved> removed = remove(store_, account_);
    ASSERT_TRUE(removed && removed->ok);
    EXPECT_EQ(stored(account_), "");
    loaded = load(store_, account_);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->found);
    EXPECT_EQ(loaded->error, "") << "no saved password is not an error";
}

// Saving an empty password over an existing one has the same effect as remove: the value is
// emptied and a later load finds nothing.
TEST_F(EncryptedFileStore, EmptyPasswordMeansNone) {
    ASSERT_TRUE(save(store_, account_, "demo-password"));
    ASSERT_TRUE(save(store_, account_, ""));
    EXPECT_EQ(stored(account_), "");
    EXPECT_FALSE(load(store_, account_)->found);
}

TEST_F(EncryptedFileStore, AnotherPassPhraseCannotReadIt) {
    ASSERT_TRUE(save(store_, account_, "demo-password"));
    // A second store on the same data root reads the same file, so the pass phrase is the only
    // difference.
    KivPasswordStore other(root_, nullptr, {"Another phrase", KivPasswordCipher::kDefaultSalt});
    std::optional<Loaded> loaded = load(other, account_);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->found);
    EXPECT_EQ(loaded->password, "");
    EXPECT_NE(loaded->error, "");
}

TEST_F(EncryptedFileStore, CipherKeyComesFromItsOwnFile) {
    // Asked before the key file exists, so the default applies. The second call comes after flush,
    // when the configured values are on disk.
    EXPECT_EQ(KivPasswordStore::loadCipherKey(root_).passPhrase,
              KivPasswordCipher::kDefaultPassPhrase);
    KivSettings keyFile(root_, {"password-key.vtq"});
    keyFile.set("passPhrase", "configured phrase");
    keyFile.set("salt", "configured salt");
    ASSERT_TRUE(keyFile.flush());
    KivPasswordCipher::Key key = KivPasswordStore::loadCipherKey(root_);
    EXPECT_EQ(key.passPhrase, "configured phrase");
    EXPECT_EQ(key.salt, "configured salt");
}

TEST_F(EncryptedFileStore, PlainProxyPasswordIsTakenAndMovedToTheSafeForm) {
    KivSettings global(root_, KivSettings::globalFile());
    global.set("connection/password", "old-plain");
    ASSERT_TRUE(global.flush());
    std::optional<Loaded> loaded = load(store_, KivPasswordSlot::proxy());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->found);
    EXPECT_EQ(loaded->password, "old-plain");
    // The load answers with the plain text, and the rewrite in encrypted form may follow later, so
    // events run for a moment before the file is checked. The second load then shows that the
    // rewritten value still gives the same password.
    kivtest::processEventsFor(50ms);
    EXPECT_TRUE(KivPasswordCipher::isEncryptedForm(stored(KivPasswordSlot::proxy())));
    EXPECT_EQ(load(store_, KivPasswordSlot::proxy())->password, "old-plain");
}

// Unlike the proxy slot, an account slot does not accept plain text: the same kind of value counts
// as not found.
TEST_F(EncryptedFileStore, PlainAccountPasswordIsNotTaken) {
    KivSettings file(root_, account_.file);
    file.set("password", "old-plain");
    ASSERT_TRUE(file.flush());
    EXPECT_FALSE(load(store_, account_)->found);
}

TEST_F(EncryptedFileStore, SecretStoreMarkerWithoutASecretStoreIsNotFound) {
    KivSettings file(root_, account_.file);
    // The marker says the password is kept elsewhere, but this store has no secret store to ask,
    // so the load must report an error and not merely an empty result.
    file.set("password", KivPasswordStore::kInSecretStore);
    ASSERT_TRUE(file.flush());
    std::optional<Loaded> loaded = load(store_, account_);
    EXPECT_FALSE(loaded->found);
    EXPECT_NE(loaded->error, "");
}

// A session bus on which no secret service runs: the store falls back to the
// encrypted file and says why.
TEST(PasswordStoreWithoutSecretService, FallsBackToTheEncryptedFile) {
    KivPrivateSessionBus bus;
    ASSERT_TRUE(bus.started()) << bus.error().toStdString();
    // Done before KivSecretStore is created, so that it meets this private bus and not the one of
    // the desktop running the tests.
    bus.exportAsSessionBus();
    QTemporaryDir dir;
    KivDataRoot root(dir.path() + "/Vtq");
    KivSecretStore secrets;
    // Kept well below the 40 s the helpers wait, so that giving up on the secret service still
    // leaves time for the fallback to answer.
    secrets.setTimeLimit(5s);
    KivPasswordStore store(root, &secrets, {});
    const KivPasswordSlot slot = KivPasswordSlot::account("user@quorla.test");

    std::optional<Saved> saved = save(store, slot, "demo-password");
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->ok);
    EXPECT_NE(saved->error, "") << "the fallback is reported";
    EXPECT_TRUE(
        KivPasswordCipher::isEncryptedForm(KivSettings::getOnly(root, slot.file, slot.key)));
    std::optional<Loaded> loaded = load(store, slot);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->password, "demo-password");
    std::optional<Saved> removed = remove(store, slot);
    ASSERT_TRUE(removed && removed->ok);
    EXPECT_EQ(KivSettings::getOnly(root, slot.file, slot.key), "");
}

}  // namespace
