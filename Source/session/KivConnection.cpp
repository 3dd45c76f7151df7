// Construction, the event dispatcher, signing in and out, status changes and
// the web pages of the facade.
#include "KivConnection.h"

#include <QPointer>

#include <algorithm>

#include "KivMainThread.h"
#include "KivNetworkReachability.h"
#include "KivStatusTable.h"
#include "KivUrlOpener.h"
#include "KivWireText.h"

namespace {

// Keeps "not sent" (null) apart from "sent as empty" (""). The pointer belongs to `text`, which
// must outlive the core call.
const char* orNull(const std::string& text, bool given) {
    return given ? text.c_str() : nullptr;
}

// clear() only shortens the string, so the characters are overwritten first.
void wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

// Leaves serverHost empty, so the constructor makes no core connection and the first sign-in makes
// it on the worker.
KivConnectionConfig KivConnectionConfig::fromService(const KivServiceSettings& service) {
    KivConnectionConfig config;
    config.brokerHost = service.brokerHost;
    config.brokerPort = service.brokerPort;
    config.webSignIn.endpoint =
        KivServiceSettings::httpUrl(service.webAuthHost, QStringLiteral("/cgi-bin/auth"));
    config.webSignIn.sendPageUnencoded = service.webAuthPageAsIs;
    config.helpUrl =
        KivServiceSettings::httpUrl(service.webHost, QStringLiteral("/ru/help/ask.html"));
    return config;
}

// One sign-in: everything the worker needs, in the core's encodings.
struct KivConnection::Attempt {
    std::string login;
    std::string password;
    quint32 status = 0;
    std::string uri;
    std::string title;
    bool hasTitle = false;
    std::string description;
    std::string userAgent;
    std::string language;
    std::string clientDescription;
    unsigned int features = 0;
    int timeout = 0;
    KivProxyChoice proxy;
    // The core connection is to be made anew: the proxy settings changed
    // since it was made.
    bool remake = false;
    std::function<void(int)> done;
    // Set on the main thread when disconnect() abandons the attempt.
    bool abandoned = false;
};

// `center` and `alerts` are dereferenced here and must not be null; the other services may be
// missing. The checker reads network and session state through callbacks, so it always sees the
// current values.
KivConnection::KivConnection(KivConnectionConfig config, KivConnectionServices services,
                             QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      services_(std::move(services)),
      checker_(
          *services_.center,
          [reachability = services_.reachability] {
              return reachability != nullptr && reachability->networkUp();
          },
          [this] { return connected_ || connecting(); }),
      alerts_(*services_.alerts, services_.text, [this] {
          openUrlInBrowser(config_.helpUrl +
                           QStringLiteral("?version=%1&mac=1").arg(config_.identity.build));
      }) {
    if (services_.reachability != nullptr) {
        // The network came back between two polls: ask at once.
        QObject::connect(services_.reachability, &KivNetworkReachability::connectionNeeded,
                         &checker_, &KivConnectionChecker::networkCameBack);
    }
    // The broker settings are handed over before dovInit() is called, because with an empty server
    // host the broker names the server.
    if (!config_.brokerHost.isEmpty()) dovSetBrokerHost(config_.brokerHost.toUtf8().constData());
    if (config_.brokerPort != 0) dovSetBrokerPorts(config_.brokerPort, config_.brokerPort);
    if (!config_.serverHost.isEmpty()) {
        // Remembered so that connect() can tell whether the proxy settings have changed since.
        pconProxy_ = proxyChoice();
        TDovConnection* pcon = makeCoreConnection(pconProxy_);
        // The dispatcher is attached before pcon_ is published, so whoever finds a connection
        // there finds one that already has its event callback.
        if (pcon != nullptr) dispatcher_->attach(pcon);
        pcon_ = pcon;
    }
}

// The worker uses this object and pcon_, so it is joined first. Its posted finishConnect() may
// never run, which would leave the gate closed, so the gate is opened here before the core
// connection is freed.
KivConnection::~KivConnection() {
    joinWorker();
    dispatcher_->gate().open();
    checker_.stop();
    if (TDovConnection* pcon = pcon_.exchange(nullptr)) dovFree(pcon);
}

// A finished thread stays joinable until it is joined, and assigning a new one to worker_ before
// that would terminate the program.
void KivConnection::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

TDovConnection* KivConnection::makeCoreConnection(const KivProxyChoice& proxy) const {
    // The caller gets null for unusable proxy settings, and pcon_ then stays empty until a later
    // sign-in makes the connection.
    if (!proxy.usable()) return nullptr;
    const QByteArray host = config_.serverHost.toUtf8();
    return dovInit(host.isEmpty() ? nullptr : host.constData(), config_.serverPort, proxy.type,
                   proxy.url.empty() ? nullptr : proxy.url.c_str());
}

// The dispatcher keeps the handler in either case; the result only tells whether a core connection
// exists now.
bool KivConnection::setHandler(dov_callback_t handler, void* data) {
    dispatcher_->setHandler(handler, data);
    return pcon_ != nullptr;
}

quint32 KivConnection::statusInt(int status) const {
    return KivStatusTable::statusInt(status);
}

QString KivConnection::statusUri(int status) const {
    return KivStatusTable::statusUri(status);
}

// A null title means the status has none, and the callers test isNull() to decide whether a title
// is sent.
QString KivConnection::statusTitle(int status) const {
    const int string = KivStatusTable::statusTitleString(status);
    if (string == 0 || !services_.text) return {};
    return services_.text(string);
}

KivProxyChoice KivConnection::proxyChoice() const {
    return kivChooseProxy(services_.connectionSettings ? services_.connectionSettings()
                                                       : KivConnectionSettings{});
}

bool KivConnection::sendInfo() const {
    // Without a settings source the server is told which client this is.
    return !services_.commonSettings || services_.commonSettings().notifyAboutClient;
}

QString KivConnection::userAgent() const {
    return config_.identity.userAgent(sendInfo());
}

QString KivConnection::clientDescription() const {
    return config_.identity.description(sendInfo());
}

// The refusals come first and change nothing, so a refused call leaves a running session alone.
// After them the old session is ended, the attempt is filled on the main thread and the worker is
// started.
int KivConnection::connect(const QString& login, const QString& passwd, int status,
                           const QString& statusTitle, const QString& statusDescription,
                           std::function<void(int)> done) {
    assertMainThread();
    if (login.isEmpty() || passwd.isEmpty()) return DOV_WRONG_PARAMETER;
    if (attempt_) return DOV_ALREADY_CONNECTED;
    auto attempt = std::make_shared<Attempt>();
    std::optional<std::string> wireLogin = KivWireText::cp1251(login);
    std::optional<std::string> wirePassword = KivWireText::ascii(passwd);
    if (!wireLogin || !wirePassword) return DOV_LOGIN_REJECT;
    attempt->proxy = proxyChoice();
    // Changed proxy settings take effect at this sign-in.
    attempt->remake = pcon_ != nullptr && !(attempt->proxy == pconProxy_);
    // The proxy matters only when a core connection has to be made. An unusable new proxy is
    // refused here, before the worker would free the existing connection.
    if ((pcon_ == nullptr || attempt->remake) && !attempt->proxy.usable()) {
        if (services_.text)
            alerts_.showCriticalMessage(services_.text(int(attempt->proxy.refusal)));
        return DOV_WRONG_PARAMETER;
    }

    // disconnect() stops the checker and withdraws the wish for a session, so both are switched on
    // again after it. The join is short: with attempt_ empty, the previous worker has already
    // posted its result.
    if (connected_) disconnect();
    joinWorker();
    checker_.start();
    setSessionWanted(true);

    attempt->login = std::move(*wireLogin);
    attempt->password = std::move(*wirePassword);
    attempt->status = statusInt(status);
    attempt->uri = statusUri(status).toStdString();
    // Only a null title is replaced by the status's own; an empty one given by the caller is sent
    // as empty.
    const QString title = statusTitle.isNull() ? this->statusTitle(status) : statusTitle;
    attempt->hasTitle = !title.isNull();
    attempt->title = KivWireText::utf8(title);
    attempt->description = KivWireText::utf8(statusDescription);
    attempt->userAgent = KivWireText::utf8(userAgent());
    attempt->clientDescription = KivWireText::utf8(clientDescription());
    attempt->language = KivWireText::utf8(config_.identity.language);
    attempt->features = config_.identity.features;
    attempt->timeout = config_.timeout;
    attempt->done = std::move(done);
    {
        std::lock_guard lock(loginMutex_);
        login_ = login;
    }

    attempt_ = attempt;
    // Closed before the worker starts, so no event of the new session can reach the handler before
    // finishConnect() has announced it.
    dispatcher_->gate().close();
    worker_ = std::thread([this, attempt, self = QPointer<KivConnection>(this)] {
        // Only the core connection and the attempt are touched here: the
        // model and the facade's other state stay with the main thread.
        TDovConnection* pcon = pcon_;
        if (pcon != nullptr && attempt->remake) {
            // Cleared before the free, so a load from another thread after this point finds null
            // and not a freed connection.
            pcon_ = nullptr;
            dovFree(pcon);
            pcon = nullptr;
        }
        if (pcon == nullptr) {
            pcon = makeCoreConnection(attempt->proxy);
            if (pcon != nullptr) {
                dispatcher_->attach(pcon);
                pcon_ = pcon;
            }
        }
        const int result = dovConnect(
            pcon, attempt->login.c_str(), attempt->password.c_str(), attempt->status,
            attempt->uri.c_str(), orNull(attempt->title, attempt->hasTitle),
            attempt->description.c_str(), attempt->features, attempt->userAgent.c_str(),
            attempt->language.c_str(), attempt->clientDescription.c_str(), attempt->timeout);
        wipe(attempt->password);
        // The outcome is handled on the main thread, and `self` is null there if the facade was
        // destroyed in the meantime.
        postToMain([self, attempt, result] {
            if (self) self->finishConnect(attempt, result);
        });
    });
    return DOV_OK;
}

// The order matters: state and timers are settled before the gate lets events through, and the
// gate opens before `done` runs. A `done` that calls connect() again therefore closes the gate for
// its own attempt, and it stays closed.
void KivConnection::finishConnect(const std::shared_ptr<Attempt>& attempt, int result) {
    assertMainThread();
    // Released before the callbacks, so that connect() called from `done` is not refused as
    // already connecting.
    if (attempt_ == attempt) attempt_.reset();
    if (pcon_ != nullptr) pconProxy_ = attempt->proxy;
    // disconnect() could not interrupt the blocking handshake, so a session that came up all the
    // same is ended here and reported as not connected.
    if (attempt->abandoned) {
        if (result == DOV_OK) dovDisconnect(pcon_);
        result = DOV_NOT_CONNECTED;
    }
    setConnected(result == DOV_OK);
    if (connected_) emit timersSwitched(true);
    dispatcher_->gate().open();
    if (attempt->done) attempt->done(result);
    emit connectFinished(result);
    checker_.signInFinished(connected_);
}

// While offline, DOV_OK means only that the sign-in was asked for. Here an empty description is
// passed as null, whereas connect() passes it as an empty text.
int KivConnection::changeStatus(int status, const QString& title, const QString& description) {
    assertMainThread();
    if (!connected_) {
        emit connectWithStatusRequested(status, title, description);
        return DOV_OK;
    }
    const QString sentTitle = title.isNull() ? statusTitle(status) : title;
    const std::string wireTitle = KivWireText::utf8(sentTitle);
    const std::string wireDescription = KivWireText::utf8(description);
    return dovChangeStatus(pcon_, statusInt(status), statusUri(status).toStdString().c_str(),
                           orNull(wireTitle, !sentTitle.isNull()),
                           orNull(wireDescription, !description.isEmpty()),
                           config_.identity.features);
}

int KivConnection::disconnect() {
    assertMainThread();
    // Both are switched off before the session ends, so that its end is not taken for a lost
    // connection that needs a new sign-in.
    checker_.stop();
    setSessionWanted(false);
    // The worker is not waited for. Until its outcome arrives connecting() stays true, and a new
    // connect() returns DOV_ALREADY_CONNECTED.
    if (attempt_) attempt_->abandoned = true;
    if (pcon_ == nullptr || !connected_) return DOV_OK;
    emit timersSwitched(false);
    const int result = dovDisconnect(pcon_);
    // The session counts as ended whatever the core returned.
    setConnected(false);
    return result;
}

bool KivConnection::authorize(const QString& email) {
    assertMainThread();
    if (sessionState() != DOV_OK) return false;
    return dovAuthorize(pcon_, KivWireText::utf8(email).c_str()) == DOV_OK;
}

void KivConnection::openUrlInBrowser(const QString& url, QObject*) {
    assertMainThread();
    if (pcon_ == nullptr) return;
    if (!connected_) {
        openInBrowser(QUrl(url, QUrl::TolerantMode));
        return;
    }
    // A non-negative number identifies the ticket request, which is recorded with the page so that
    // the answer can find it. A negative one means no ticket will come, and the page opens
    // unsigned.
    const int seq = dovGetWEBSSession(pcon_);
    if (seq < 0) {
        sessionAuthorized({}, url);
        return;
    }
    requests_.addRequest(this, RequestWebSession, seq, url);
}

void KivConnection::sessionAuthorized(const QString& ticket, const QString& url) {
    QUrl page;
    // Only a null ticket selects the plain page; login_ is read under the lock because this may
    // run on the event thread while connect() writes it.
    if (ticket.isNull()) {
        page = QUrl(url, QUrl::TolerantMode);
    } else {
        std::lock_guard lock(loginMutex_);
        page = config_.webSignIn.url(login_, ticket, url);
    }
    QPointer<KivConnection> self(this);
    // The browser is opened from the main thread, whichever thread brought the ticket.
    postToMain([self, page] {
        if (self) self->openInBrowser(page);
    });
}

void KivConnection::openInBrowser(const QUrl& url) {
    if (services_.openUrl) {
        services_.openUrl(url);
    } else {
        KivUrlOpener::open(url);
    }
}

// Changes the flag and informs the reachability object together, so the two agree on whether a
// session is up.
void KivConnection::setConnected(bool connected) {
    connected_ = connected;
    if (services_.reachability != nullptr) services_.reachability->setSessionConnected(connected);
}

void KivConnection::setSessionWanted(bool wanted) {
    if (services_.reachability != nullptr) services_.reachability->setSessionWanted(wanted);
}
