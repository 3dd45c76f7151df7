// A rich-text document whose pictures are smileys: an image named by a
// smiley's picture file is drawn from the catalogue, and any other image name
// gives nothing. The document never loads a resource from a file or the
// network, whatever view shows it.
#pragma once

#include <QTextDocument>

class KivSmilesSetController;

class KivSmileTextDocument : public QTextDocument {
    Q_OBJECT

  public:
    explicit KivSmileTextDocument(const KivSmilesSetController& smiles, QObject* parent = nullptr);

    const KivSmilesSetController& smiles() const { return smiles_; }

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    const KivSmilesSetController& smiles_;
};
