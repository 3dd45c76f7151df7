/*
 * Owns the tabs in display order and moves the active state when a tab is chosen or the active one
 * is removed. Adding, removing, selecting and resizing all refit the strip, which sets each tab's
 * hidden flag and rebuilds the overflow list. Fitting starts at the active tab, so states have to
 * be set before it runs. The overflow list holds plain pointers to tabs owned by items_, so a
 * removal must be followed by a refit.
 */
#include "KivTabView.h"

#include <algorithm>

#include "KivMainThread.h"

KivTabView::KivTabView(QObject* parent) : QObject(parent) {}

KivTabView::~KivTabView() = default;

KivTabViewItem* KivTabView::addItem(KivMessageWindowContentController& content,
                                    const QString& title, int titleWidth) {
    assertMainThread();
    if (KivTabViewItem* existing = itemWithContent(content)) {
        itemSelected(existing);
        return nullptr;
    }
    auto item = std::make_unique<KivTabViewItem>(content);
    item->setTitle(title, titleWidth);
    KivTabViewItem* added = item.get();
    items_.push_back(std::move(item));
    // The new tab is already in the list, so a size of 1 means it is the first.
    setState(*added, items_.size() == 1 ? KivTabViewItem::Active : KivTabViewItem::Inactive);
    checkIfFitToWidth();
    emit changed();
    if (added->state() == KivTabViewItem::Active) emit selectionChanged(added);
    return added;
}

void KivTabView::removeItem(KivTabViewItem* item) {
    assertMainThread();
    const int index = indexOf(item);
    // A null pointer, which removeItemWithContent passes for content without a tab, ends here too.
    if (index < 0) return;
    // Read before the erase, which destroys the item.
    const bool wasActive = item->state() == KivTabViewItem::Active;
    items_.erase(items_.begin() + index);
    // Removing the last tab leaves nothing selected and sends no selectionChanged.
    if (wasActive && !items_.empty()) {
        setState(*items_.front(), KivTabViewItem::Active);
        emit selectionChanged(items_.front().get());
    }
    checkIfFitToWidth();
    emit changed();
}

void KivTabView::removeItemWithContent(const KivMessageWindowContentController& content) {
    removeItem(itemWithContent(content));
}

KivTabViewItem* KivTabView::itemWithContent(
    const KivMessageWindowContentController& content) const {
    // Contents are compared by address: a tab belongs to one controller object.
    for (const auto& item : items_)
        if (&item->content() == &content) return item.get();
    return nullptr;
}

// Activating a tab also ends its message animation, so this class changes states through here and
// not on the item directly.
void KivTabView::setState(KivTabViewItem& item, KivTabViewItem::State state) {
    item.setState(state);
    if (state == KivTabViewItem::Active) item.stopAnimationOnMessage();
}

void KivTabView::itemSelected(KivTabViewItem* item) {
    assertMainThread();
    if (indexOf(item) < 0) return;
    const bool already = item->state() == KivTabViewItem::Active;
    // The states change before scrollItem, whose fitting works outwards from the active tab.
    for (const auto& other : items_)
        if (other.get() != item) setState(*other, KivTabViewItem::Inactive);
    setState(*item, KivTabViewItem::Active);
    scrollItem(item);
    emit changed();
    if (!already) emit selectionChanged(item);
}

KivTabViewItem* KivTabView::selectedItem() const {
    for (const auto& item : items_)
        if (item->state() == KivTabViewItem::Active) return item.get();
    return nullptr;
}

void KivTabView::selectNext(bool forward) {
    if (items_.empty()) return;
    const int count = int(items_.size());
    const int selected = std::max(indexOf(selectedItem()), 0);
    // Going back adds count - 1 to avoid a negative index: with 4 tabs and index 0 selected, (0 +
    // 3) % 4 selects index 3.
    itemSelected(items_[(selected + (forward ? 1 : count - 1)) % count].get());
}

void KivTabView::parentDidResize(int width) {
    width_ = width;
    checkIfFitToWidth();
    KivTabViewItem* selected = selectedItem();
    if (selected && selected->hidden()) itemSelected(items_.front().get());
    emit changed();
}

void KivTabView::checkIfFitToWidth() {
    overflow_.clear();
    const int count = int(items_.size());
    if (count == 0) return;
    const int room = width_ - kOverflowButtonWidth - 8;
    const int s = std::max(indexOf(selectedItem()), 0);
    // s+1, s, s+2, s-1, s+3, s-2, ...; a side that is used up is skipped.
    std::vector<int> order;
    // The right neighbour is placed even before the selected tab. With 5 tabs and s = 2 the order
    // is 3, 2, 4, 1, 0.
    if (s + 1 < count) order.push_back(s + 1);
    order.push_back(s);
    for (int step = 1; int(order.size()) < count; ++step) {
        if (s + 1 + step < count) order.push_back(s + 1 + step);
        if (s - step >= 0) order.push_back(s - step);
    }
    // At width 600 the room is 572, and because the sum starts at 1, tabs totalling 571 still fit.
    // Space for the overflow button is set aside even when no tab is hidden.
    int used = 1;
    bool full = false;
    for (int index : order) {
        KivTabViewItem& item = *items_[index];
        used += item.minWidth();
        if (!full && used <= room) {
            item.setHidden(false);
        } else {
            // The first tab that does not fit closes the strip: narrower ones later in the order
            // are hidden too, even if they would fit.
            full = true;
            item.setHidden(true);
            overflow_.push_back(&item);
        }
    }
}

void KivTabView::scrollItem(KivTabViewItem* item) {
    // At most one turn: on a strip narrower than the tab it never shows.
    for (int turns = 0; item->hidden() && turns < count(); ++turns) {
        // Only the owning pointers move, so `item` and other tab pointers stay valid.
        std::rotate(items_.begin(), items_.begin() + 1, items_.end());
        // Refreshes the hidden flag that the loop tests.
        checkIfFitToWidth();
    }
    // When the tab was already showing, the loop did nothing and the last fit may still be based
    // on the previous selection.
    checkIfFitToWidth();
}

std::vector<std::pair<KivTabViewItem*, int>> KivTabView::arrangeItems() const {
    std::vector<std::pair<KivTabViewItem*, int>> placed;
    int x = 0;
    for (const auto& item : items_) {
        if (item->hidden()) continue;
        placed.emplace_back(item.get(), x);
        // The step is one less than the width: after shown tabs of 100 and 80 the next one starts
        // at 99 + 79 = 178.
        x += item->minWidth() - 1;
    }
    return placed;
}

std::vector<KivTabViewItem*> KivTabView::items() const {
    std::vector<KivTabViewItem*> all;
    for (const auto& item : items_) all.push_back(item.get());
    return all;
}

int KivTabView::indexOf(const KivTabViewItem* item) const {
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[i].get() == item) return i;
    return -1;
}
