// A modal question for one name: renaming a contact, naming a new group or
// renaming one. The text is cut while typing to the longest name allowed.
// `accepted` carries the text; the caller cleans and checks it and closes the
// dialog (`refuse` keeps it open with a reason).
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

class KivNameDialog : public QDialog {
    Q_OBJECT
  public:
    KivNameDialog(const QString& title, const QString& prompt, int maxLength, const QString& okText,
                  const QString& cancelText, QWidget* parent = nullptr);

    // Shows `text` selected.
    void setName(const QString& text);
    QString name() const;
    void refuse(const QString& reason);

  signals:
    void nameChosen(const QString& name);

  private:
    QLineEdit* field_;
    QLabel* reason_;
};
