// The modal note shown while a move or a removal waits for the server; the
// operations close it when the answer comes, the user with its button.
#pragma once

#include <QDialog>

class KivRequestWaitingDialog : public QDialog {
    Q_OBJECT
  public:
    KivRequestWaitingDialog(const QString& title, const QString& text, const QString& closeText,
                            QWidget* parent = nullptr);
};
