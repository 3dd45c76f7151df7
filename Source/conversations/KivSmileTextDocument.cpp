/*
 * Resolves image names through the smiley catalogue and draws frame 0 of the match on demand.
 */
#include "KivSmileTextDocument.h"

#include "KivSmilePicture.h"
#include "KivSmilesSetController.h"

KivSmileTextDocument::KivSmileTextDocument(const KivSmilesSetController& smiles, QObject* parent)
    : QTextDocument(parent), smiles_(smiles) {}

QVariant KivSmileTextDocument::loadResource(int type, const QUrl& name) {
    if (type != ImageResource) return {};
    const KivSmile* smile = smiles_.getSmileWithImageName(name.toString());
    if (!smile) return {};
    const QImage picture = KivSmilePicture::frame(*smile);
    // Stored under its name, the picture is found by later lookups without being drawn again.
    addResource(type, name, picture);
    return picture;
}
