// The smiley catalogue, its favourites and the picker model.
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "KivDataRoot.h"
#include "KivSettings.h"
#include "KivSmileContainer.h"
#include "KivSmilePicture.h"
#include "KivSmilesSetController.h"

namespace {

// Checks the catalogue by known ids, pictures and set sizes, then follows the favourites as they
// are loaded, saved, limited and shown in the picker. Most favourites tests read from a string map
// through callbacks, while one goes through a real account file. The first set of the catalogue
// has 40 smileys from 426 to 308, the same bounds as the favourites of a new account, and the
// picker test leaves it out when it gathers smileys to add.
TEST(SmileCatalogue, LooksRecordsUpByIdAndByPicture) {
    KivSmilesSetController smiles;
    const KivSmile* angel = smiles.getSmileWithId("200");
    ASSERT_NE(angel, nullptr);
    EXPECT_EQ(angel->tip(), QStringLiteral("Ангелочек"));
    EXPECT_EQ(angel->alt(), QStringLiteral(":Ангелочек:"));
    EXPECT_EQ(angel->imageFileName(), "angel_a.gif");
    EXPECT_EQ(angel->getTag(), QStringLiteral("<SMILE>id=200 alt=':Ангелочек:'</SMILE>"));

    // For an old record the tag is the id itself, and alt and tip are the same sign. The newer
    // record above gets a tag built from its id and its alt, which is the tip between colons.
    const KivSmile* old = smiles.getSmileWithId("<###20###img010>");
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->old());
    EXPECT_EQ(old->alt(), ":)");
    EXPECT_EQ(old->tip(), ":)");
    EXPECT_EQ(old->getTag(), "<###20###img010>");
    EXPECT_EQ(smiles.getSmileWithId("<###20###img003>")->tip(), QStringLiteral("Левая \"коза\""));

    EXPECT_EQ(smiles.getSmileWithImageName("angel_a.gif"), angel);
    // The picture is found with or without its extension.
    EXPECT_EQ(smiles.getSmileWithImageName("angel_a"), angel);
    // The text 20 begins the id 200 and occurs inside the old ids, so this shows that ids are
    // matched whole.
    EXPECT_EQ(smiles.getSmileWithId("20"), nullptr);
    EXPECT_EQ(smiles.getSmileWithImageName("nothing.gif"), nullptr);
}

TEST(SmileCatalogue, SetsHoldTheirMembersInOrder) {
    // The set names come from this function, which is given the numbers 780 to 785, one for each
    // set in order.
    KivSmilesSetController smiles([](int n) { return QStringLiteral("set %1").arg(n); });
    const auto& sets = smiles.smillesSet();
    ASSERT_EQ(sets.size(), 6);
    // Each pair is the size of a set and the id of its first smiley.
    const std::pair<int, QString> kExpected[] = {
        {40, "426"}, {33, "400"}, {32, "<###20###img010>"}, {10, "<###20###img000>"},
        {32, "200"}, {32, "300"}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sets[i].name(), QStringLiteral("set %1").arg(780 + i));
        EXPECT_EQ(sets[i].smiles().size(), kExpected[i].first) << i;
        EXPECT_EQ(sets[i].smiles().first().id(), kExpected[i].second) << i;
    }
    EXPECT_EQ(sets[0].smiles().last().id(), "308");
}

TEST(SmileCatalogue, RecordWithoutOneDotInItsPictureIsNeverAdded) {
    KivSmilesSet set;
    set.addSmile("1", {}, "tip", "noext", false);
    set.addSmile("2", {}, "tip", "two.dots.png", false);
    // The record is handed back as well as stored, so it can be looked up in the set. The two
    // before it have no dot and two dots in their picture names and leave no trace.
    const KivSmile kept = set.addSmile("3", {}, "tip", "one.png", false);
    ASSERT_EQ(set.smiles().size(), 1);
    EXPECT_TRUE(set.haveSmile(kept));
    EXPECT_EQ(kept.getTag(), "<SMILE>id=3 alt=':tip:'</SMILE>");
    // With nothing to build it from, the alt stays empty instead of becoming two bare colons.
    EXPECT_EQ(KivSmile("4", {}, {}, "x.png", false).getTag(), "<SMILE>id=4 alt=''</SMILE>");
}

using Store = QMap<QString, QString>;

// The returned function keeps a reference to the map and the counter's address, so both must
// outlive it. A key that is not in the map gives a null string.
KivSmilesSetController::ReadValue reader(const Store& store, int* reads = nullptr) {
    return [&store, reads](const QString& key) {
        if (reads) ++*reads;
        return store.value(key, QString());
    };
}

TEST(Favourites, NewAccountKeepsTheDefaultsAndSavesThem) {
    KivSmilesSetController smiles;
    Store store;
    // The map is empty, so there is no stored count, and loading leaves the defaults in place
    // instead of clearing them.
    smiles.loadFavouriteSmilesSet(reader(store));
    ASSERT_EQ(smiles.favourites().size(), 40);
    smiles.saveFavouriteSmilesSet([&](const QString& k, const QString& v) { store[k] = v; });
    EXPECT_EQ(store.value("smiles/count"), "40");
    EXPECT_EQ(store.value("smiles/smile00"), "426");
    EXPECT_EQ(store.value("smiles/smile39"), "308");
    // Forty smileys and the count make 41 entries; the numbers in the keys have two digits, from
    // 00 to 39.
    EXPECT_EQ(store.size(), 41);
}

TEST(Favourites, MissingAndUnknownEntriesAreSkipped) {
    KivSmilesSetController smiles;
    // The count promises three but entry 01 is missing, so two are kept and the gap closes up.
    Store store{{"smiles/count", "3"}, {"smiles/smile00", "200"}, {"smiles/smile02", "201"}};
    smiles.loadFavouriteSmilesSet(reader(store));
    ASSERT_EQ(smiles.favourites().size(), 2);
    store = {{"smiles/count", "2"}, {"smiles/smile00", "nope"}, {"smiles/smile01", "202"}};
    smiles.loadFavouriteSmilesSet(reader(store));
    // Loading replaces the list: the two from before are gone, and the unknown id is passed over.
    ASSERT_EQ(smiles.favourites().size(), 1);
    EXPECT_EQ(smiles.favourites()[0].id(), "202");
}

TEST(Favourites, KeptInTheAccountsDataFile) {
    QTemporaryDir dir;
    KivDataRoot root(dir.path());
    {
        // The inner block ends the life of this controller and its settings object, so what is
        // loaded below can only come from the file.
        KivSmilesSetController smiles;
        smiles.setFavourites(
            {*smiles.getSmileWithId("300"), *smiles.getSmileWithId("<###20###img010>")});
        KivSettings file(root, KivSettings::accountFile("ann@kiv.test"));
        ASSERT_TRUE(smiles.saveFavouriteSmilesSet(file));
    }
    KivSmilesSetController smiles;
    smiles.loadFavouriteSmilesSet(KivSettings(root, KivSettings::accountFile("ann@kiv.test")));
    // A new controller starts with the defaults, so a size of 2 shows that the stored list took
    // their place.
    ASSERT_EQ(smiles.favourites().size(), 2);
    EXPECT_EQ(smiles.favourites()[1].id(), "<###20###img010>");
}

TEST(Favourites, AStoredCountIsCappedAtTheLimit) {
    KivSmilesSetController smiles;
    Store store{{"smiles/count", "2000000000"}};
    // There are more entries than the limit allows, so it is the limit that ends the loading and
    // not a missing key. They all name one smiley, which also shows that loading keeps repeats.
    for (int i = 0; i < 99; ++i)
        store.insert(QStringLiteral("smiles/smile%1").arg(i, 2, 10, QLatin1Char('0')), "200");
    int reads = 0;
    smiles.loadFavouriteSmilesSet(reader(store, &reads));
    EXPECT_EQ(smiles.favourites().size(), KivSmilesSetController::kMaxFavourites);
    // One read for the count and one for each favourite kept: loading stops at the limit and does
    // not read on to cut the list afterwards.
    EXPECT_EQ(reads, 1 + KivSmilesSetController::kMaxFavourites);
}

TEST(Favourites, ASixtyFifthDropsTheOldestAndThePickerFollows) {
    KivSmilesSetController smiles;
    KivSmileContainer picker(smiles, KivSmilesSetController::kFavourites);
    QSignalSpy removed(&picker, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&picker, &QAbstractItemModel::rowsInserted);
    QList<KivSmile> all;
    // Skips the first set, so the smileys come from the five sets behind it.
    for (const KivSmilesSet& set : smiles.smillesSet().mid(1)) all += set.smiles();
    smiles.setFavourites(all.mid(0, 64));
    ASSERT_EQ(picker.rowCount(), 64);
    smiles.addFavourite(all[0]);  // already there: nothing changes
    // The spy has been listening since before setFavourites, so that call, too, refreshed the
    // picker without announcing inserted rows.
    EXPECT_EQ(inserted.size(), 0);
    // The list is full at 64, so all[0] leaves the front and all[64] joins the end as row 63. The
    // picker reports one removal and one insertion.
    smiles.addFavourite(all[64]);
    EXPECT_EQ(smiles.favourites().size(), 64);
    EXPECT_EQ(smiles.favourites().first(), all[1]);
    EXPECT_EQ(smiles.favourites().last(), all[64]);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(picker.smileAt(63)->id(), all[64].id());
    EXPECT_EQ(picker.data(picker.index(0), Qt::ToolTipRole).toString(), all[1].tip());
}

TEST(Pictures, EveryRecordHasOneAndGifsAnimate) {
    KivSmilesSetController smiles;
    for (const KivSmilesSet& set : smiles.smillesSet())
        for (const KivSmile& smile : set.smiles()) {
            const QImage first = KivSmilePicture::frame(smile, 0);
            ASSERT_EQ(first.size(), QSize(KivSmilePicture::kSize, KivSmilePicture::kSize));
            // Zero is a fully transparent pixel, which would mean that nothing was drawn there.
            EXPECT_NE(first.pixel(10, 10), 0u) << smile.id().toStdString();
            const bool animated = smile.imageExt() == "gif";
            // Holds in both directions: a gif has more than one frame and any other kind does not.
            EXPECT_EQ(KivSmilePicture::frameCount(smile) > 1, animated);
            if (animated) {
                EXPECT_NE(KivSmilePicture::frame(smile, 1), first);
            }
        }
}

}  // namespace
