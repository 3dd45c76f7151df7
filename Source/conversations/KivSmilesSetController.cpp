/*
 * Builds the record list once, indexes it by id and by image name, and fills the pages with copies
 * found through the id index. The records must exist before a page is built, and the favourites
 * must be the first page added because kFavourites is index 0. Loading, saving and editing all
 * work on that page. Each change to it is announced as a removed row, an appended row or a full
 * reset, so that a view can follow.
 */
#include "KivSmilesSetController.h"

#include "KivSettings.h"
#include "KivSmileCatalogue.h"

namespace {

// Pads the number with zeros to three digits, so 7 ends in "img007>" and 41 in "img041>".
QString oldCode(int number) {
    return QStringLiteral("<###20###img%1>").arg(number, 3, 10, QLatin1Char('0'));
}

QStringList numberRange(int first, int last) {
    QStringList ids;
    for (int n = first; n <= last; ++n) ids.append(QString::number(n));
    return ids;
}

QStringList oldCodeRange(int first, int last) {
    QStringList ids;
    for (int n = first; n <= last; ++n) ids.append(oldCode(n));
    return ids;
}

// Pads the index to two digits: 3 gives "smiles/smile03". With at most 64 favourites the highest
// index is 63, so two digits are enough.
QString favouriteKey(int index) {
    return QStringLiteral("smiles/smile%1").arg(index, 2, 10, QLatin1Char('0'));
}

const QString kCountKey = QStringLiteral("smiles/count");

}  // namespace

KivSmilesSetController::KivSmilesSetController(const LanguageString& language, QObject* parent)
    : QObject(parent) {
    // An empty std::function throws when called, hence the test before each use.
    auto name = [&](int number) { return language ? language(number) : QString::number(number); };
    createSmiles();
    createFavouriteSmilesSet(name(780));
    addSet(name(781), numberRange(400, 432));
    addSet(name(782), oldCodeRange(10, 41));
    addSet(name(783), oldCodeRange(0, 9));
    addSet(name(784), numberRange(200, 231));
    addSet(name(785), numberRange(300, 331));
}

void KivSmilesSetController::createSmiles() {
    records_ = kivBuiltInSmiles();
    // The indexes hold positions in records_, so its order must not change afterwards. If two
    // records share a key, the later one wins.
    for (qsizetype i = 0; i < records_.size(); ++i) {
        byId_.insert(records_[i].id(), i);
        byImageName_.insert(records_[i].imageName(), i);
    }
}

// These are the favourites until an account's stored list replaces them. addSet applies no limit,
// so this list has to stay within kMaxFavourites by itself; it has 29 + 8 + 3 = 40 ids.
void KivSmilesSetController::createFavouriteSmilesSet(const QString& name) {
    QStringList ids = {
        QStringLiteral("426"), QStringLiteral("422"), QStringLiteral("429"), QStringLiteral("403"),
        QStringLiteral("413"), QStringLiteral("404"), QStringLiteral("400"), QStringLiteral("405"),
        QStringLiteral("408"), QStringLiteral("417"), QStringLiteral("409"), QStringLiteral("427"),
        QStringLiteral("407"), QStringLiteral("411"), QStringLiteral("430"), QStringLiteral("420"),
        QStringLiteral("424"), QStringLiteral("402"), QStringLiteral("401"), QStringLiteral("406"),
        QStringLiteral("415"), QStringLiteral("416"), QStringLiteral("428"), QStringLiteral("419"),
        QStringLiteral("418"), QStringLiteral("410"), QStringLiteral("425"), QStringLiteral("414"),
        QStringLiteral("412")};
    for (int old : {39, 38, 0, 9, 7, 16, 26, 15}) ids.append(oldCode(old));
    ids << QStringLiteral("431") << QStringLiteral("432") << QStringLiteral("308");
    addSet(name, ids);
}

void KivSmilesSetController::addSet(const QString& name, const QStringList& ids) {
    KivSmilesSet set;
    set.setName(name);
    // An id without a record is skipped, so a page can be shorter than its range. The set is
    // appended even when it stays empty, which keeps the page indexes fixed.
    for (const QString& id : ids)
        if (const KivSmile* smile = getSmileWithId(id)) set.addNewSmile(*smile);
    smilesSet_.append(set);
}

const KivSmile* KivSmilesSetController::getSmileWithId(const QString& id) const {
    auto it = byId_.constFind(id);
    // The pointer leads into records_ and stays valid only while that list is unchanged.
    return it == byId_.cend() ? nullptr : &records_[*it];
}

const KivSmile* KivSmilesSetController::getSmileWithImageName(const QString& fileName) const {
    auto it = byImageName_.constFind(fileName.section(u'.', 0, 0));
    return it == byImageName_.cend() ? nullptr : &records_[*it];
}

void KivSmilesSetController::loadFavouriteSmilesSet(const ReadValue& read) {
    bool isNumber = false;
    // A missing or non-numeric count leaves the current favourites alone, while a stored 0 empties
    // them.
    const int stored = read(kCountKey).toInt(&isNumber);
    if (!isNumber) return;
    // The count comes from a file: never read more keys than the set can hold.
    const int count = std::clamp(stored, 0, kMaxFavourites);
    KivSmilesSet& favourites = smilesSet_[kFavourites];
    favourites.deleteAllSmiles();
    for (int i = 0; i < count; ++i) {
        const QString id = read(favouriteKey(i));
        // A missing key does not end the loop; later keys are still read, and the list closes up
        // over the gap.
        if (id.isNull()) continue;
        if (const KivSmile* smile = getSmileWithId(id)) favourites.addNewSmile(*smile);
    }
    emit favouritesReset();
}

// Keys left over from a longer list are not removed here. The count written at the end is what
// stops loading from reading them.
void KivSmilesSetController::saveFavouriteSmilesSet(const WriteValue& write) const {
    const QList<KivSmile>& smiles = favourites();
    for (int i = 0; i < smiles.size(); ++i) write(favouriteKey(i), smiles[i].id());
    write(kCountKey, QString::number(smiles.size()));
}

void KivSmilesSetController::loadFavouriteSmilesSet(const KivSettings& accountData) {
    loadFavouriteSmilesSet([&](const QString& key) { return accountData.get(key); });
}

bool KivSmilesSetController::saveFavouriteSmilesSet(KivSettings& accountData) const {
    saveFavouriteSmilesSet(
        [&](const QString& key, const QString& value) { accountData.set(key, value); });
    return accountData.flush();
}

void KivSmilesSetController::addFavourite(const KivSmile& smile) {
    KivSmilesSet& set = smilesSet_[kFavourites];
    if (set.haveSmile(smile)) return;
    if (set.smiles().size() >= kMaxFavourites) {
        set.deleteSmile(set.smiles().first());
        // Each signal follows its own list change: at the limit a listener sees 63 entries here
        // and 64 at favouriteAppended.
        emit favouriteRemoved(0);
    }
    if (set.addNewSmile(smile)) emit favouriteAppended();
}

void KivSmilesSetController::setFavourites(const QList<KivSmile>& smiles) {
    KivSmilesSet& set = smilesSet_[kFavourites];
    set.deleteAllSmiles();
    // Records past the limit are dropped, and so are those addNewSmile refuses; unlike
    // addFavourite, this keeps duplicates.
    for (const KivSmile& smile : smiles)
        if (set.smiles().size() < kMaxFavourites) set.addNewSmile(smile);
    emit favouritesReset();
}
