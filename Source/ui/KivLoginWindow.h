// The sign-in window: account name and domain, password, the save-password
// box, the sign-in and cancel buttons, the state of the attempts and the
// service's links. Its logic lives in KivLoginWindowController.
#pragma once

#include <QTimer>
#include <QWidget>

#include "KivLoginView.h"
#include "KivLoginWindowController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class KivLoginWindow : public QWidget, public KivLoginView {
    Q_OBJECT

  public:
    KivLoginWindow(KivLoginWindowController& controller, KivTextLookup text,
                   QWidget* parent = nullptr);
    ~KivLoginWindow() override;

    KivLoginFields fields() const override;
    void setFields(const QString& name, const QStringList& domainEntries, int chosen,
                   const QString& password, bool savePassword) override;
    void showProgress(const KivSignInProgress& progress) override;
    void showWindow() override;
    void hideWindow() override;
    bool isWindowVisible() const override;

    // The line that tells how the attempts go (empty when idle).
    QString progressText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildLayout();
    void fillLinks();
    void refreshProgressText();
    void setEditable(bool editable);

    KivLoginWindowController& controller_;
    KivTextLookup text_;
    KivSignInProgress progress_;
    QTimer countdown_;

    QLabel* heading_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* domain_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* savePassword_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* links_ = nullptr;
};
