// The smiley catalogue: every built-in smiley, the five pages of the picker
// and the user's favourites (page 0), which are kept per account in the
// account's data file under "smiles/count" and "smiles/smile00", ...
//
// One instance exists for the process life; its owner passes it to the
// classes that need it.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

#include "KivSmilesSet.h"

class KivSettings;

class KivSmilesSetController : public QObject {
    Q_OBJECT

  public:
    // The favourites never hold more smileys than this.
    static constexpr int kMaxFavourites = 64;
    static constexpr int kFavourites = 0;

    // The texts of the language table by number (the set names 780 to 785);
    // without one the names are the numbers.
    using LanguageString = std::function<QString(int)>;
    // Reading and writing one key of the account's data file; a null QString
    // read back means the key is missing.
    using ReadValue = std::function<QString(const QString& key)>;
    using WriteValue = std::function<void(const QString& key, const QString& value)>;

    explicit KivSmilesSetController(const LanguageString& language = {}, QObject* parent = nullptr);

    // The pages in order: favourites, then the four built-in pages.
    const QList<KivSmilesSet>& smillesSet() const { return smilesSet_; }
    const QList<KivSmile>& favourites() const { return smilesSet_[kFavourites].smiles(); }

    // The record with exactly this id, or nullptr.
    const KivSmile* getSmileWithId(const QString& id) const;
    // The record whose image name is the part of `fileName` before its first
    // ".", or nullptr.
    const KivSmile* getSmileWithImageName(const QString& fileName) const;

    // Replaces the favourites with the account's stored ones; keeps them when
    // the account has none stored. Ids that match no smiley are skipped.
    void loadFavouriteSmilesSet(const ReadValue& read);
    // Writes the favourites' ids and their count; the caller flushes the file.
    void saveFavouriteSmilesSet(const WriteValue& write) const;

    // The same with the account's data file ("<account>/data.vtq"); saving
    // also writes the file (false when that fails).
    void loadFavouriteSmilesSet(const KivSettings& accountData);
    bool saveFavouriteSmilesSet(KivSettings& accountData) const;

    // Appends a smiley that is not a favourite yet, dropping the oldest one
    // when the favourites are full.
    void addFavourite(const KivSmile& smile);
    // The picker's edited list becomes the favourites (at most the limit).
    void setFavourites(const QList<KivSmile>& smiles);

  signals:
    void favouriteRemoved(int row);
    void favouriteAppended();
    void favouritesReset();

  private:
    void createSmiles();
    void createFavouriteSmilesSet(const QString& name);
    void addSet(const QString& name, const QStringList& ids);

    QList<KivSmile> records_;
    QHash<QString, qsizetype> byId_;
    QHash<QString, qsizetype> byImageName_;
    QList<KivSmilesSet> smilesSet_;
};
