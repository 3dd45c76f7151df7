// Named notifications with a dictionary of texts (decimal numbers and UTF-8
// strings), delivered synchronously on the posting thread to every observer
// of that name, in the order they were added.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using KivUserInfo = QHash<QString, QString>;

class KivNotificationCenter {
  public:
    using Observer = std::function<void(const QString& name, const KivUserInfo& info)>;
    using Token = quint64;

    KivNotificationCenter() = default;
    KivNotificationCenter(const KivNotificationCenter&) = delete;
    KivNotificationCenter& operator=(const KivNotificationCenter&) = delete;

    // `owner` lets one call remove every observer an object added.
    Token addObserver(const QString& name, Observer observer, const void* owner = nullptr);
    // An observer removed during a delivery is not called again, even by that one.
    void removeObserver(Token token);
    void removeObservers(const void* owner);

    // Calls the observers without holding a lock, so that they may add,
    // remove or post in turn.
    void post(const QString& name, const KivUserInfo& info = {});

  private:
    struct Entry {
        Token token;
        QString name;
        const void* owner;
        Observer observer;
        bool removed = false;
    };

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Token next_token_ = 1;
};

// Pairs every addObserver of an object with its removal on destruction.
class KivObserverScope {
  public:
    explicit KivObserverScope(KivNotificationCenter& center) : center_(center) {}
    ~KivObserverScope() { center_.removeObservers(this); }
    KivObserverScope(const KivObserverScope&) = delete;
    KivObserverScope& operator=(const KivObserverScope&) = delete;

    void observe(const QString& name, KivNotificationCenter::Observer observer) {
        center_.addObserver(name, std::move(observer), this);
    }

  private:
    KivNotificationCenter& center_;
};
