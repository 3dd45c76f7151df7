// The quick filter's list under the contact list's search field: a small
// borderless window that never takes the focus, so typing goes on in the
// field while the arrow and page keys move the selection and Return or Tab
// (or a double click) opens the selected contact's conversation. Leaving
// the field closes it.
#pragma once

#include <QObject>

class KivQuickFilter;
class QLabel;
class QLineEdit;
class QListView;
class QWidget;

class KivQuickFilterPopup : public QObject {
    Q_OBJECT
  public:
    // `below` gives the width (the contact list); `nothingText` is shown
    // when no contact matches.
    KivQuickFilterPopup(QLineEdit& field, QWidget& below, KivQuickFilter& filter,
                        const QString& nothingText, QObject* parent = nullptr);
    ~KivQuickFilterPopup() override;

    QWidget& window() { return *window_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();
    void showOpen(bool open);

    QLineEdit& field_;
    QWidget& below_;
    KivQuickFilter& filter_;
    QWidget* window_;
    QListView* list_;
    QLabel* nothing_;
};
