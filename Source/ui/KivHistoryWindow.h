// The history browser's window: the search across every history with its
// results, the tabs of the three lists, the list and the message pane, the
// search in the list and the buttons. All logic is the controller's; a click
// on a search result asks for that message to be opened.
#pragma once

#include <QWidget>

#include "KivHistoryWindowView.h"

class KivHistorySearchPanel;
class KivHistoryWindowController;
class KivLanguage;
class KivSearchResultsModel;
class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class QTabBar;
class QTextEdit;

class KivHistoryWindow : public QWidget, public KivHistoryWindowView {
    Q_OBJECT

  public:
    // `results` may be null: no search across the histories then.
    KivHistoryWindow(KivHistoryWindowController& controller, const KivLanguage& language,
                     KivSearchResultsModel* results, QWidget* parent = nullptr);
    ~KivHistoryWindow() override;

    void selectRows(const QList<int>& rows, int scrollTo) override;
    void setButtonsEnabled(bool enabled) override;
    void askSaveFileName(const QString& title, const QString& proposedPath,
                         std::function<void(const QString&)> done) override;

    // Null without a search across the histories.
    KivHistorySearchPanel* searchPanel() { return search_; }
    QListView& rowsView() { return *rows_; }
    QLineEdit& findField() { return *find_; }

  signals:
    // A search result was chosen: open the contact's history at that record.
    void openMessageWanted(const QString& contact, unsigned int record);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildFindBar(const KivLanguage& language);
    QWidget* buildButtons(const KivLanguage& language);
    void showList(int list);
    void rowsSelectionChanged();

    KivHistoryWindowController& controller_;
    KivHistorySearchPanel* search_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QListView* rows_ = nullptr;
    QTextEdit* pane_ = nullptr;
    QLineEdit* find_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QList<QPushButton*> rowButtons_;
    bool mirroring_ = false;
};
