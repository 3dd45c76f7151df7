// The logic of the directory search form: criteria in, a search request out
// through the connection facade, found users on to the results window. The
// form is disabled while a search runs and comes back when the answer
// arrives, when the facade refuses the request, or when the session drops
// (an answer that never comes must not leave it disabled).
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "KivContactSearchResultsWindowController.h"
#include "KivNotificationCenter.h"
#include "KivRequestAnswers.h"
#include "KivSearchInfo.h"
#include "KivSearchLists.h"
#include "KivServiceDomains.h"

class KivSettings;

class KivSearchContactWindowController : public QObject, public KivSearchAnswer {
    Q_OBJECT
  public:
    struct Services {
        KivConnection* connection = nullptr;
        KivAlertPresenter* alerts = nullptr;
        KivNotificationCenter* center = nullptr;
        KivTextLookup text;
        KivServiceDomains domains = KivServiceDomains::defaults();
        // The signed-in account's data file; none without an account.
        std::function<KivSettings*()> accountSettings;
        // The how-to-search page.
        QString helpUrl;
        // What the results window needs; its help link is helpUrl too.
        KivContactSearchResultsWindowController::Services results;
    };

    explicit KivSearchContactWindowController(Services services, QObject* parent = nullptr);
    ~KivSearchContactWindowController() override;

    // The criteria as the form shows them; the view writes its fields back
    // with setInfo() before a search and on closing.
    const KivSearchInfo& info() const { return info_; }
    void setInfo(const KivSearchInfo& info);
    // The region list of the chosen country (empty: the list is disabled).
    QList<KivSearchChoice> regions() const { return KivSearchLists::regions(info_.country); }
    // Keeps the chosen region when the new country lists it, else "any".
    void popupCountrySelected(int country);

    // Restores the criteria and asks the view to show the form.
    void showWindow();
    void searchButtonPressed();
    void addSearchContactResult(const KivContactData* record, bool last) override;
    void disableAll(bool disable);
    bool disabled() const { return disabled_; }
    void switchShowPhoto(bool showPhoto);
    void storeSearchResults();
    void restoreSearchResults();
    void windowWillClose();
    void linkPressed();

    KivContactSearchResultsWindowController* searchResultsWindow() { return results_.get(); }

  signals:
    // The criteria changed from here: the view fills its fields again.
    void infoChanged();
    void disabledChanged(bool disabled);
    void showRequested();
    void closeRequested();
    // The results window was made (once) and wants to be shown.
    void resultsWindowCreated(KivContactSearchResultsWindowController* results);

  private:
    QString text(int number) const;
    void alert(int textNumber);

    Services services_;
    KivSearchInfo info_;
    bool disabled_ = false;
    std::unique_ptr<KivContactSearchResultsWindowController> results_;
    std::unique_ptr<KivObserverScope> observers_;
};
