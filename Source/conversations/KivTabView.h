// The tab strip of the shared message window: the tabs in display order,
// which one is selected, which ones fit the strip's width and which are
// listed in the overflow menu. Widgets draw it and pass clicks on.
//
// Main thread.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "KivTabViewItem.h"

class KivTabView : public QObject {
    Q_OBJECT

  public:
    static constexpr int kOverflowButtonWidth = 20;

    explicit KivTabView(QObject* parent = nullptr);
    ~KivTabView() override;

    // Adds a tab for `content` (the first one becomes active, later ones
    // inactive) and returns it; when `content` has a tab already, selects
    // that one and returns null.
    KivTabViewItem* addItem(KivMessageWindowContentController& content, const QString& title,
                            int titleWidth);
    // Removes the tab; when it was active the first tab becomes active.
    void removeItem(KivTabViewItem* item);
    void removeItemWithContent(const KivMessageWindowContentController& content);
    KivTabViewItem* itemWithContent(const KivMessageWindowContentController& content) const;

    // Makes the tab active and every other one inactive, and brings it into view.
    void itemSelected(KivTabViewItem* item);
    KivTabViewItem* selectedItem() const;
    // The tab before or after the selected one, wrapping around.
    void selectNext(bool forward);

    // The strip's width; fits the tabs again. When the selected tab no
    // longer fits, the first tab becomes active.
    void parentDidResize(int width);
    int width() const { return width_; }
    // Decides which tabs show, working outwards from the selected one.
    void checkIfFitToWidth();
    // Rotates tabs from the front to the end until `item` shows.
    void scrollItem(KivTabViewItem* item);
    // The hidden tabs, in the overflow menu's order.
    const std::vector<KivTabViewItem*>& hiddenItems() const { return overflow_; }
    bool overflowButtonShown() const { return !overflow_.empty(); }
    // The x position of each shown tab, left to right (1 point overlap).
    std::vector<std::pair<KivTabViewItem*, int>> arrangeItems() const;

    int count() const { return int(items_.size()); }
    std::vector<KivTabViewItem*> items() const;
    int indexOf(const KivTabViewItem* item) const;

  signals:
    // Tabs, their states, titles or the fitting changed: draw again.
    void changed();
    void selectionChanged(KivTabViewItem* item);

  private:
    void setState(KivTabViewItem& item, KivTabViewItem::State state);

    std::vector<std::unique_ptr<KivTabViewItem>> items_;
    std::vector<KivTabViewItem*> overflow_;
    int width_ = 600;
};
