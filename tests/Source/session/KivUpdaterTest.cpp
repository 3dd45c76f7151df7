// The updater: the description document, the archive's signature, hostile
// archive entries, and whole updates served by a real nginx into a
// temporary installation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include "KivTestWait.h"
#include "KivUpdateArchive.h"
#include "KivUpdateDescription.h"
#include "KivUpdateSignature.h"
#include "KivUpdater.h"
#include "support/nginx_server.h"

namespace {

using std::chrono::seconds;

// A publisher key pair made for the test.
class Publisher {
  public:
    // The deleter is given with a null key because the smart pointer holds a function pointer,
    // which has no usable default; reset() below then keeps it.
    Publisher() : key_(nullptr, &EVP_PKEY_free) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        // Key generation allocates a new key only when this pointer is null on entry, so it has to
        // be initialised.
        EVP_PKEY* key = nullptr;
        EVP_PKEY_keygen_init(context.get());
        EVP_PKEY_keygen(context.get(), &key);
        key_.reset(key);
    }
    // Returns the 32 raw bytes of an Ed25519 public key, without any encoding around them. The
    // size goes in as the buffer's capacity and comes back as the length written.
    QByteArray publicKey() const {
        QByteArray raw(32, '\0');
        size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size);
        return raw;
    }
    // An Ed25519 signature is 64 bytes long, so the buffer is sized beforehand instead of being
    // asked for with a first call.
    QByteArray sign(const QByteArray& text) const {
        QByteArray signature(64, '\0');
        size_t size = signature.size();
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
        // The digest argument stays null because Ed25519 does its own hashing; for the same reason
        // the text is signed in one call and not fed in pieces.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(text.constData()), text.size());
        return signature;
    }

  private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// Writes a zip whose entries are (name, contents); a contents of "->target"
// makes a symbolic link. Names are stored as given, hostile ones included.
bool writeZip(const QString& path, const QList<std::pair<QString, QString>>& entries) {
    // The upper 16 bits of external_attr hold the Unix mode, and create_system 3 marks the entry
    // as made on Unix so that a reader applies it. Mode 0o120777 is a symbolic link, whose
    // contents are its target; 0o100644 is a regular file. For "->/etc" the stored data is "/etc".
    QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "args = sys.argv[2:]\n"
        "for name, data in zip(args[0::2], args[1::2]):\n"
        "    info = zipfile.ZipInfo(name)\n"
        "    info.create_system = 3\n"
        "    if data.startswith('->'):\n"
        "        info.external_attr = (0o120777 << 16)\n"
        "        data = data[2:]\n"
        "    else:\n"
        "        info.external_attr = (0o100644 << 16)\n"
        "    z.writestr(info, data)\n"
        "z.close()\n");
    // With -c, sys.argv[1] is the archive path and the rest alternates name and contents, which
    // the script pairs up again. No shell is involved, so backslashes and dots arrive unchanged.
    QStringList arguments{QStringLiteral("-c"), script, path};
    for (const auto& [name, data] : entries) arguments << name << data;
    // execute() returns a negative number when the interpreter cannot start or crashes, so that
    // counts as failure too.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), arguments) == 0;
}

// ---- the description document

struct DescriptionCase {
    const char* name;
    const char* document;
    // When this is false, build and force are not compared; the test asks for an error text
    // instead.
    bool found;
    int build;
    bool force;
};

class Description : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(Description, PicksTheOfferForThisClient) {
    const auto& c = GetParam();
    QString error;
    const auto offer = KivUpdateDescription::parse(c.document, QStringLiteral("kivlinux"), &error);
    // A fatal check, because the lines below read the offer, and only a match with the table tells
    // whether there is one.
    ASSERT_EQ(offer.has_value(), c.found) << error.toStdString();
    if (!offer) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(offer->build, c.build);
    EXPECT_EQ(offer->force, c.force);
}

// FirstMatchingUpdateLastInfo fixes which element wins: the first update for this client is used
// and the last info inside it, so 91300 is expected, neither 91222 nor the 99999 of the later
// update. Force is true for 'Y' and '1', and false for 'no', '0' or a missing attribute; a missing
// build reads as 0. Damaged text, a document type or a matching update without an info gives no
// offer.
INSTANTIATE_TEST_SUITE_P(
    Documents, Description,
    ::testing::Values(
        DescriptionCase{"Damaged", "<updates><update client='kivlinux'><info build='5'>", false, 0,
                        false},
        DescriptionCase{"NotXml", "plain text", false, 0, false},
        DescriptionCase{"OtherClientOnly",
                        "<u><update client='other'><info build='99999'/></update></u>", false, 0,
                        false},
        DescriptionCase{"NoInfo", "<u><update client='kivlinux'><urls/></update></u>", false, 0,
                        false},
        DescriptionCase{"DocumentTypeRefused",
                        "<!DOCTYPE u [<!ENTITY a 'aaaa'>]><u><update client='kivlinux'>"
                        "<info build='&a;'/></update></u>",
                        false, 0, false},
        DescriptionCase{"FirstMatchingUpdateLastInfo",
                        "<u><update client='other'><info build='1'/></update>"
                        "<update client='kivlinux'><info build='91222' force='no'/>"
                        "<info build='91300' force='Y'/></update>"
                        "<update client='kivlinux'><info build='99999'/></update></u>",
                        true, 91300, true},
        DescriptionCase{"ForceOneInstalls",
                        "<u><update client='kivlinux'><info build='2' force='1'/></update></u>",
                        true, 2, true},
        DescriptionCase{"ForceZeroAsks",
                        "<u><update client='kivlinux'><info build='2' force='0'/></update></u>",
                        true, 2, false},
        DescriptionCase{"MissingValuesReadAsNothing",
                        "<u><update client='kivlinux'><info/></update></u>", true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the signature

struct SignatureCase {
    const char* name;
    int signedBuild;  // the build the publisher signed
    bool tamper;      // one byte of the signature changed
    bool otherKey;    // signed by somebody else
    // The signature is emptied after signing, as when a description carries none.
    bool emptySignature;
    bool valid;
};

class Signature : public ::testing::TestWithParam<SignatureCase> {};

// Verification always uses the publisher's key and build 91300, whatever was signed. A row with
// signedBuild 91000 therefore has a genuine signature over a different text, which must not pass.
TEST_P(Signature, OnlyThePublishersSignatureOverThisBuildCounts) {
    const auto& c = GetParam();
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    ASSERT_TRUE(writeZip(archive, {{"kiv", "new"}}));
    Publisher publisher, stranger;
    QByteArray signature = (c.otherKey ? stranger : publisher)
                               .sign(KivUpdateSignature::signedText(archive, c.signedBuild));
    // XOR with 1 flips the lowest bit, so the byte is certain to change whatever its value was.
    if (c.tamper) signature[10] = char(signature[10] ^ 1);
    if (c.emptySignature) signature.clear();
    EXPECT_EQ(KivUpdateSignature::verify(publisher.publicKey(),
                                         KivUpdateSignature::signedText(archive, 91300), signature),
              c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, Signature,
    ::testing::Values(SignatureCase{"Good", 91300, false, false, false, true},
                      SignatureCase{"Tampered", 91300, true, false, false, false},
                      SignatureCase{"OtherKey", 91300, false, true, false, false},
                      SignatureCase{"Missing", 91300, false, false, true, false},
                      SignatureCase{"OldBuildReplayed", 91000, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The last check shows that the signature itself is good, so the two refusals before it come from
// the key alone: one empty, one cut to 31 of its 32 bytes.
TEST(SignatureKey, MissingOrShortKeyVerifiesNothing) {
    Publisher publisher;
    const QByteArray signature = publisher.sign("text");
    EXPECT_FALSE(KivUpdateSignature::verify({}, "text", signature));
    EXPECT_FALSE(KivUpdateSignature::verify(publisher.publicKey().left(31), "text", signature));
    EXPECT_TRUE(KivUpdateSignature::verify(publisher.publicKey(), "text", signature));
}

// ---- hostile archives

struct ArchiveCase {
    const char* name;
    // An accepted row must contain bin/kiv with the contents "new", since the test reads that file
    // back.
    QList<std::pair<QString, QString>> entries;
    bool accepted;
};

class Archive : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(Archive, UnpacksOnlyEntriesThatStayInside) {
    const auto& c = GetParam();
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    ASSERT_TRUE(writeZip(archive, c.entries));
    // Staging lies one level down so that an escaping entry still lands inside the temporary
    // directory, where the test can look for it. Both "../evil" and "bin/../../evil" would resolve
    // to inner/evil. Nothing creates these directories beforehand, so unpack has to.
    const QString staging = dir.filePath("inner/staging");
    QString error;
    EXPECT_EQ(KivUpdateArchive::unpack(archive, staging, &error), c.accepted)
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("inner/evil")));
    EXPECT_FALSE(QFile::exists(dir.filePath("evil")));
    if (c.accepted) {
        QFile file(staging + "/bin/kiv");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "new");
    } else {
        EXPECT_FALSE(error.isEmpty());
        // A refusal must leave no staging directory at all, even when a good entry comes before
        // the bad one, as in the ParentDirectory row.
        EXPECT_FALSE(QFile::exists(staging));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Archive,
    ::testing::Values(ArchiveCase{"Plain", {{"bin/kiv", "new"}, {"share/notes.txt", "x"}}, true},
                      ArchiveCase{"ParentDirectory", {{"bin/kiv", "new"}, {"../evil", "x"}}, false},
                      ArchiveCase{"ParentInTheMiddle", {{"bin/../../evil", "x"}}, false},
                      ArchiveCase{"AbsolutePath", {{"bin/kiv", "new"}, {"/tmp/evil", "x"}}, false},
                      ArchiveCase{"Backslash", {{"..\\evil", "x"}}, false},
                      ArchiveCase{"SymbolicLink", {{"bin/kiv", "new"}, {"link", "->/etc"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveDamage, TruncatedOrForeignFileIsRefused) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    ASSERT_TRUE(writeZip(archive, {{"bin/kiv", QString(4000, u'x')}}));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A zip ends with a record of at least 22 bytes that locates its directory. Cutting 30 bytes
    // removes that record and the end of the directory, while the 4000 bytes of contents before
    // them stay whole.
    ASSERT_TRUE(file.resize(file.size() - 30));
    file.close();
    QString error;
    EXPECT_FALSE(KivUpdateArchive::unpack(archive, dir.filePath("staging"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The error string still holds the message from the refusal above, so only the result is
    // checked here.
    EXPECT_FALSE(KivUpdateArchive::checkedEntries(dir.filePath("missing.zip"), &error));
}

// ---- whole updates

class Update : public ::testing::Test {
  protected:
    // Starts the server first because the files to be served go into its root. A skip here also
    // skips the test body. Each test begins with an installation whose bin/kiv reads "old", which
    // later tells whether an update was applied.
    void SetUp() override {
        if (!nginx_.start()) GTEST_SKIP() << "nginx is not available";
        root_ = QString::fromStdString(nginx_.root());
        installation_ = home_.filePath("kiv");
        ASSERT_TRUE(QDir().mkpath(installation_ + "/bin"));
        writeFile(installation_ + "/bin/kiv", "old");
        writeFile(root_ + "/notes.html", "<p>notes</p>");
    }

    // ASSERT_TRUE needs a function returning void. It leaves only this function, so the calling
    // test goes on after a failure.
    static void writeFile(const QString& path, const QByteArray& data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QString url(const char* path) const { return QString::fromStdString(nginx_.url(path)); }

    // Serves an archive with `entries` and a description offering `build`,
    // signed for `signedBuild`.
    void serve(int build, int signedBuild, const char* force,
               QList<std::pair<QString, QString>> entries = {{"bin/kiv", "new"}}) {
        // The archive is written first, so that signedText is given the path of the finished file.
        // Changing the archive after this call makes it differ from what was signed.
        ASSERT_TRUE(writeZip(root_ + "/kiv.zip", entries));
        const QByteArray signature =
            publisher_.sign(KivUpdateSignature::signedText(root_ + "/kiv.zip", signedBuild));
        // The first arg() fills both places of %1, so build 91222 also gives the title "Kiv
        // 91222". The second fills %2 to %5 in a single pass, so a percent sign inside one of
        // those values is not taken for a placeholder.
        writeFile(root_ + "/version.xml",
                  QStringLiteral("<updates><update client='kivlinux'>"
                                 "<info build='%1' force='%2' title='Kiv %1' signature='%3'/>"
                                 "<urls application='%4' html='%5'/></update></updates>")
                      .arg(build)
                      .arg(force, QString::fromLatin1(signature.toBase64()), url("/kiv.zip"),
                           url("/notes.html"))
                      .toUtf8());
    }

    // The configuration trusts the same key that serve() signs with. The restart callback captures
    // the fixture and only counts, so the updater must not outlive the fixture; the tests keep it
    // in a local variable or a temporary.
    std::unique_ptr<KivUpdater> updater(bool packageManaged = false) {
        KivUpdater::Config config;
        config.defaultAddress = QUrl(url("/version.xml"));
        config.publicKey = publisher_.publicKey();
        config.homeDirectory = home_.path();
        config.installation = installation_;
        config.packageManaged = packageManaged;
        config.restart = [this] { ++restarts_; };
        return std::make_unique<KivUpdater>(config);
    }

    // A missing or unreadable file gives an empty array, which matches neither "old" nor "new", so
    // a lost installation fails the checks too.
    QByteArray installed() const {
        QFile file(installation_ + "/bin/kiv");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    kivtest::NginxServer nginx_;
    // Serves as the home directory and holds the installation as its only entry, which lets a test
    // spot leftovers by listing it.
    QTemporaryDir home_;
    QString root_, installation_;
    Publisher publisher_;
    // Raised by the restart callback. Tests wait on it as the sign that an installation has run
    // through.
    int restarts_ = 0;
};

// With force set to "yes" the check alone leads to the installation; performUpdate() is not
// called. By the time the restart is requested, the new file must be in place, the signal sent and
// the ".old" copy gone.
TEST_F(Update, ForcedSignedUpdateReplacesTheInstallationAndRestarts) {
    serve(91300, 91300, "yes");
    auto up = updater();
    QSignalSpy installedSpy(up.get(), &KivUpdater::updateInstalled);
    up->checkForUpdates("ann@kiv.test");
    ASSERT_TRUE(kivtest::waitUntil([&] { return restarts_ == 1; }, seconds(20)));
    EXPECT_EQ(installed(), "new");
    EXPECT_EQ(installedSpy.count(), 1);
    EXPECT_FALSE(QFile::exists(installation_ + ".old"));
}

TEST_F(Update, OfferAsksFirstAndInstallsWhenAccepted) {
    serve(91222, 91222, "no");
    auto up = updater();
    QSignalSpy offered(up.get(), &KivUpdater::updateOffered);
    up->checkForUpdates("ann@kiv.test");
    ASSERT_TRUE(kivtest::waitUntil([&] { return offered.count() == 1; }, seconds(10)));
    // The signal carries the title, the address of the notes and a flag that is true when the
    // installation is package managed.
    EXPECT_EQ(offered.at(0).at(0).toString(), "Kiv 91222");
    EXPECT_EQ(offered.at(0).at(1).toUrl(), QUrl(url("/notes.html")));
    EXPECT_FALSE(offered.at(0).at(2).toBool());
    // Until performUpdate() is called, the offer must not have touched the installation.
    EXPECT_EQ(installed(), "old");
    up->performUpdate();
    EXPECT_TRUE(kivtest::waitUntil([&] { return restarts_ == 1; }, seconds(20)));
    EXPECT_EQ(installed(), "new");
}

struct RefusalCase {
    const char* name;
    int signedBuild;
    QList<std::pair<QString, QString>> entries;
};

// Adds the parameter through WithParamInterface because Update already derives from Test;
// TestWithParam would bring in a second Test base.
class UpdateRefused : public Update, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UpdateRefused, LeavesTheInstallationAsItWas) {
    const auto& c = GetParam();
    serve(91300, c.signedBuild, "yes", c.entries);
    auto up = updater();
    QSignalSpy failed(up.get(), &KivUpdater::updateFailed);
    up->checkForUpdates("ann@kiv.test");
    ASSERT_TRUE(kivtest::waitUntil([&] { return failed.count() == 1; }, seconds(20)));
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(installed(), "old");
    EXPECT_EQ(restarts_, 0);
    // Lists hidden entries and directories as well, so a staging directory, a download or a backup
    // left in the home directory would fail the test.
    EXPECT_EQ(QDir(home_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"kiv"});
}

// The offered build is 91300 in each row. The last two rows are signed for that build, so their
// refusal has to come from the entries and not from the signature.
INSTANTIATE_TEST_SUITE_P(
    Hostile, UpdateRefused,
    ::testing::Values(RefusalCase{"OlderBuildsSignatureReplayed", 91000, {{"bin/kiv", "new"}}},
                      RefusalCase{"EntryLeavesTheStaging", 91300, {{"../evil", "x"}}},
                      RefusalCase{"EntryIsALink", 91300, {{"bin/kiv", "->/etc/passwd"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The archive is signed while whole and halved afterwards. The server then delivers the short file
// as an ordinary complete response, so the updater cannot rely on a transfer error to notice the
// damage.
TEST_F(Update, TruncatedDownloadIsRefused) {
    serve(91300, 91300, "yes", {{"bin/kiv", QString(20000, u'n')}});
    QFile archive(root_ + "/kiv.zip");
    ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
    ASSERT_TRUE(archive.resize(archive.size() / 2));
    archive.close();
    auto up = updater();
    QSignalSpy failed(up.get(), &KivUpdater::updateFailed);
    up->checkForUpdates("ann@kiv.test");
    ASSERT_TRUE(kivtest::waitUntil([&] { return failed.count() == 1; }, seconds(20)));
    EXPECT_EQ(installed(), "old");
}

// Build 91221 must stay silent while the offer test above gets an offer for 91222, so the limit
// lies between the two. Force is "yes" here, so a wrong comparison would install and not merely
// ask.
TEST_F(Update, SameOrOlderBuildOffersNothing) {
    for (int build : {91221, 91000}) {
        serve(build, build, "yes");
        auto up = updater();
        QSignalSpy offered(up.get(), &KivUpdater::updateOffered);
        QSignalSpy failed(up.get(), &KivUpdater::updateFailed);
        up->checkForUpdates("ann@kiv.test");
        // The absence of a signal cannot be waited for, so the event loop runs for a fixed time in
        // which an offer or a failure could arrive.
        kivtest::processEventsFor(std::chrono::milliseconds(700));
        EXPECT_EQ(offered.count() + failed.count(), 0) << build;
        EXPECT_EQ(installed(), "old");
    }
}

// Package management outranks force: although the description says "yes", the updater only makes
// an offer, and even an explicit performUpdate() must change nothing.
TEST_F(Update, PackageManagedInstallationOnlyShowsTheNotes) {
    serve(91300, 91300, "yes");
    auto up = updater(true);
    QSignalSpy offered(up.get(), &KivUpdater::updateOffered);
    up->checkForUpdates("ann@kiv.test");
    ASSERT_TRUE(kivtest::waitUntil([&] { return offered.count() == 1; }, seconds(10)));
    EXPECT_TRUE(offered.at(0).at(2).toBool());
    up->performUpdate();
    kivtest::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(installed(), "old");
    EXPECT_EQ(restarts_, 0);
}

// Each updater() call builds a new object, so the second file is read afresh. Its file: address is
// not accepted, and the configured default comes back.
TEST_F(Update, AddressFileInTheHomeDirectoryWinsWithItsLineFeedTrimmed) {
    writeFile(home_.filePath("vesk_update.url"), url("/other.xml").toUtf8() + "\n");
    EXPECT_EQ(updater()->updateAddress(), QUrl(url("/other.xml")));
    writeFile(home_.filePath("vesk_update.url"), "file:///etc/passwd\n");
    EXPECT_EQ(updater()->updateAddress(), QUrl(url("/version.xml")));
}

TEST(PackageManaged, FilesOfAnInstalledPackageUnderUsrOnly) {
    EXPECT_TRUE(KivUpdater::isPackageManaged("/usr/bin/unzip"));
    QTemporaryDir dir;
    // A new temporary directory belongs to no package, which makes it a dependable negative case.
    EXPECT_FALSE(KivUpdater::isPackageManaged(dir.path()));
}

}  // namespace
