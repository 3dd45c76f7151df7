/*
 * Sends notices over D-Bus without blocking and turns the service's signals back into the context
 * given to post. A notice first enters waiting_; once the service has told its capabilities, flush
 * hands the queue to send, and the id in each reply becomes the key in contexts_. Later signals
 * are matched through that id. If either call fails, the notice goes to the tray signal instead,
 * and a failed send also clears the capabilities so that the next post asks again.
 */
#include "KivDesktopNotices.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr uint kClosedExpired = 1;
constexpr int kLargestImageSide = 128;

// The raw picture of the "image-data" hint: RGBA, 8 bits per sample.
struct NoticeImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// The order and types of these fields form the D-Bus signature of the structure, so they must stay
// as the "image-data" hint expects and match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const NoticeImage& image) {
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.data;
    argument.endStructure();
    return argument;
}

// Sending does not need this operator, but qDBusRegisterMetaType requires both directions.
const QDBusArgument& operator>>(const QDBusArgument& argument, NoticeImage& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >>
        image.bitsPerSample >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

// Shrinks only, keeping the proportions: 256x64 becomes 128x32, with a row stride of 512 and 16384
// bytes of data. The byte array takes its own copy of the pixels, since the local image is gone
// when this returns.
NoticeImage noticeImage(const QImage& source) {
    QImage image = source;
    if (image.width() > kLargestImageSide || image.height() > kLargestImageSide)
        image = image.scaled(kLargestImageSide, kLargestImageSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    // This format has a fixed byte order in memory, red first, whatever the machine's endianness;
    // it also matches the defaults of NoticeImage for alpha, sample size and channels.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    NoticeImage raw;
    raw.width = image.width();
    raw.height = image.height();
    raw.rowStride = int(image.bytesPerLine());
    raw.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return raw;
}

QString category(KivDesktopNotices::Kind kind) {
    using Kind = KivDesktopNotices::Kind;
    switch (kind) {
        case Kind::message:
        case Kind::buzz:
            return QStringLiteral("im.received");
        case Kind::status:
        case Kind::auth:
            return QStringLiteral("presence");
        case Kind::letter:
        case Kind::mail:
            return QStringLiteral("email.arrived");
    }
    // Reached only by a value outside the enumeration. Without a default label the compiler can
    // warn when a new kind is not handled above.
    return QStringLiteral("im");
}

}  // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope.
Q_DECLARE_METATYPE(NoticeImage)

QString KivDesktopNotices::kindName(Kind kind) {
    switch (kind) {
        case Kind::message:
            return QStringLiteral("NotifyMessage");
        case Kind::status:
            return QStringLiteral("NotifyStatus");
        case Kind::letter:
            return QStringLiteral("NotifyLetter");
        case Kind::mail:
            return QStringLiteral("NotifyMail");
        case Kind::buzz:
            return QStringLiteral("NotifyBuzz");
        case Kind::auth:
            return QStringLiteral("NotifyAuth");
    }
    return {};
}

KivDesktopNotices::KivDesktopNotices(QString applicationName, QDBusConnection bus, QObject* parent)
    : QObject(parent), applicationName_(std::move(applicationName)), bus_(std::move(bus)) {
    // Must happen before a picture is sent, or QtDBus cannot marshal the structure inside the
    // hints. Repeating it for another instance does no harm.
    qDBusRegisterMetaType<NoticeImage>();
    // Only signals from the service's owner count: another client cannot
    // fake a click.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void KivDesktopNotices::setKindEnabled(Kind kind, bool enabled) {
    if (enabled)
        disabled_.remove(kind);
    else
        disabled_.insert(kind);
}

void KivDesktopNotices::post(Kind kind, const QString& summary, const QString& body,
                             const QImage& image, const QString& context,
                             std::chrono::milliseconds expiry) {
    // The switch is looked at only here, so turning a kind off does not withdraw a notice that is
    // already waiting.
    if (!isKindEnabled(kind)) return;
    waiting_.push_back({kind, summary, body, image, context, expiry});
    // The body's form depends on the service; ask it once before the first notice.
    if (capabilities_)
        flush();
    else
        askCapabilities();
}

void KivDesktopNotices::askCapabilities() {
    // Notices posted while the question is open just join waiting_; the one reply settles them
    // all.
    if (asking_) return;
    asking_ = true;
    auto ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                              QStringLiteral("GetCapabilities"));
    auto watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                // Cleared before any signal goes out, so that a slot which posts a new notice can
                // start a new question.
                asking_ = false;
                QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    // No service: the tray shows what was waiting; the next notice asks again.
                    while (!waiting_.empty()) {
                        // Copied and removed before the signal, so the queue is already consistent
                        // if a slot calls post.
                        const Notice notice = waiting_.front();
                        waiting_.pop_front();
                        Q_EMIT trayMessageNeeded(notice.summary, notice.body, notice.context);
                    }
                    return;
                }
                // An empty list still counts as an answer: the optional tells "can do nothing
                // special" from "not asked yet".
                capabilities_ = reply.value();
                flush();
            });
}

void KivDesktopNotices::flush() {
    while (!waiting_.empty()) {
        send(waiting_.front());
        waiting_.pop_front();
    }
}

void KivDesktopNotices::send(const Notice& notice) {
    // Needs capabilities_ to be set; flush is called only when it is.
    const bool markup = capabilities_->contains(QStringLiteral("body-markup"));
    // Urgency is wrapped as a uchar because the hint is a D-Bus byte; a plain int would travel as
    // another type.
    QVariantMap hints{{QStringLiteral("category"), category(notice.kind)},
                      {QStringLiteral("x-kiv-kind"), kindName(notice.kind)},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    if (!notice.image.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(noticeImage(notice.image)));
    auto notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The argument types matter as much as their order. The zero id asks for a new notice instead
    // of replacing one, and the actions are a flat list of key and label pairs, here the default
    // action with an empty label.
    notify << applicationName_ << uint(0) << QString() << notice.summary
           << (markup ? notice.body.toHtmlEscaped() : notice.body)
           << QStringList{kDefaultAction, QString()} << hints << int(notice.expiry.count());
    auto watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    // Captures the notice by value, since flush removes it from the queue long before the reply
    // arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    // The service went away: forget what it said it could do.
                    capabilities_.reset();
                    Q_EMIT trayMessageNeeded(notice.summary, notice.body, notice.context);
                    return;
                }
                // Only now is the id known, so a signal can be matched to this notice only from
                // here on.
                contexts_.insert(reply.value(), notice.context);
            });
}

void KivDesktopNotices::actionInvoked(uint id, const QString& action) {
    auto found = contexts_.constFind(id);
    // The signals also cover notices of other programs, whose ids are not found here. The context
    // stays stored after a click and is dropped when the notice closes.
    if (found == contexts_.constEnd() || action != kDefaultAction) return;
    Q_EMIT clicked(*found);
}

void KivDesktopNotices::notificationClosed(uint id, uint reason) {
    auto found = contexts_.find(id);
    if (found == contexts_.end()) return;
    // Copied first, because erasing invalidates the iterator.
    const QString context = *found;
    contexts_.erase(found);
    // The entry is dropped for any reason, but only an expiry is reported; a notice the user
    // dismissed ends silently.
    if (reason == kClosedExpired) Q_EMIT timedOut(context);
}
