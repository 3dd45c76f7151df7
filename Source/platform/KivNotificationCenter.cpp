/*
 * Observers live in one mutex-guarded list of shared entries. A post copies the matching entries
 * under the lock and calls them after letting it go. Removal sets `removed` on the entry, which
 * such copies share, so it also reaches a delivery already under way.
 */
#include "KivNotificationCenter.h"

#include <algorithm>

KivNotificationCenter::Token KivNotificationCenter::addObserver(const QString& name,
                                                                Observer observer,
                                                                const void* owner) {
    std::lock_guard lock(mutex_);
    const Token token = next_token_++;
    entries_.push_back(std::make_shared<Entry>(Entry{token, name, owner, std::move(observer)}));
    return token;
}

void KivNotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const std::shared_ptr<Entry>& entry) {
        if (entry->token != token) return false;
        entry->removed = true;
        return true;
    });
}

void KivNotificationCenter::removeObservers(const void* owner) {
    // Null is what observers added without an owner carry, so it would match and remove all of
    // those.
    if (owner == nullptr) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [owner](const std::shared_ptr<Entry>& entry) {
        if (entry->owner != owner) return false;
        entry->removed = true;
        return true;
    });
}

void KivNotificationCenter::post(const QString& name, const KivUserInfo& info) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_)
            if (entry->name == name) targets.push_back(entry);
    }
    for (const auto& entry : targets) {
        {
            // Looked up again for each target, as an earlier observer or another thread may have
            // removed it since the copy.
            std::lock_guard lock(mutex_);
            if (entry->removed) continue;
        }
        entry->observer(name, info);
    }
}
