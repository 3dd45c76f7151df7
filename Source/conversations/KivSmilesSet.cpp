/*
 * Keeps the smileys in insertion order, with addNewSmile as the one gate for adding.
 */
#include "KivSmilesSet.h"

bool KivSmilesSet::addNewSmile(const KivSmile& smile) {
    if (smile.id().isEmpty() || smile.imageName().isEmpty()) return false;
    smiles_.append(smile);
    return true;
}

KivSmile KivSmilesSet::addSmile(const QString& id, const QString& alt, const QString& tip,
                                const QString& image, bool old) {
    KivSmile smile(id, alt, tip, image, old);
    // The result is ignored, so the caller gets the record even when the list refused it.
    addNewSmile(smile);
    return smile;
}

void KivSmilesSet::deleteSmile(const KivSmile& smile) {
    // Only the first equal record goes; without a match nothing changes.
    smiles_.removeOne(smile);
}
