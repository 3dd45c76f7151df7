// The modal question before a contact is removed: the contact named in the
// text, a check box to delete its history as well, Yes and No.
#pragma once

#include <QDialog>

class QCheckBox;

class KivRemoveContactDialog : public QDialog {
    Q_OBJECT
  public:
    KivRemoveContactDialog(const QString& title, const QString& text, const QString& historyText,
                           const QString& yesText, const QString& noText,
                           QWidget* parent = nullptr);
    bool deleteHistory() const;

  private:
    QCheckBox* history_;
};
