// A named, ordered list of smileys: one page of the picker, or the user's
// favourites.
#pragma once

#include <QList>
#include <QString>

#include "KivSmile.h"

class KivSmilesSet {
  public:
    KivSmilesSet() = default;

    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }
    const QList<KivSmile>& smiles() const { return smiles_; }

    // Appends the record only when it has an id and a picture.
    bool addNewSmile(const KivSmile& smile);
    // Makes a record and appends it as addNewSmile does; returns the record.
    KivSmile addSmile(const QString& id, const QString& alt, const QString& tip,
                      const QString& image, bool old);
    void deleteSmile(const KivSmile& smile);
    void deleteAllSmiles() { smiles_.clear(); }
    bool haveSmile(const KivSmile& smile) const { return smiles_.contains(smile); }

  private:
    QString name_;
    QList<KivSmile> smiles_;
};
