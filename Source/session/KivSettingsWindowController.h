// The settings window's logic: it fills every page from the live options,
// applies the page the user leaves and, on closing, every page, and
// remembers the page shown last. A page whose controls equal the live values
// is not stored again.
#pragma once

#include "KivSettingsController.h"

#include <QString>

class KivLanguage;
class KivSettingsView;

class KivSettingsWindowController {
  public:
    KivSettingsWindowController(KivSettingsController& settings, const KivLanguage& language,
                                KivSettingsView& view);

    // Fills every page and shows the page shown last.
    void open();
    // The user picks another page. The page left is applied first; when it is
    // refused the view stays on it, shows why, and false is returned.
    bool pageChanged(const QString& identifier);
    // Applies every page and stores the page shown last. False when a page
    // was refused: the view then shows that page and why, and stays open.
    bool close();
    // The proxy password arrived, or another part changed an option: the
    // pages show the live values again.
    void refresh();

    const QString& currentPage() const { return currentPage_; }

  private:
    // Applies one page; false when it was refused or could not be stored.
    bool apply(const QString& identifier);
    bool report(KivSettingsRefusal refusal, const QString& identifier);

    KivSettingsController& settings_;
    const KivLanguage& language_;
    KivSettingsView& view_;
    QString currentPage_;
};
