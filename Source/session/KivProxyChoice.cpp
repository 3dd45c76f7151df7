#include "KivProxyChoice.h"

namespace {

proxy_type_t coreType(int kind) {
    switch (kind) {
        case KivProxySocks4:
            return PROXY_TYPE_SOCKS4;
        case KivProxySocks5:
            return PROXY_TYPE_SOCKS5;
        case KivProxyHttp:
        case KivProxyHttps:
            return PROXY_TYPE_HTTP;
        default:
            return PROXY_TYPE_DIRECT;
    }
}

}  // namespace

KivProxyChoice kivChooseProxy(const KivConnectionSettings& settings) {
    KivProxyChoice choice;
    choice.type = coreType(settings.connProxy);
    if (choice.type == PROXY_TYPE_DIRECT) return choice;

    const QString hostPort =
        QStringLiteral("%1:%2").arg(settings.connServer).arg(settings.connPort);
    QString url;
    if (settings.connAuth && choice.type != PROXY_TYPE_SOCKS4) {
        // The core splits the URL at its first "@" and the user from the
        // password at the first ":" before it: credentials holding those
        // would be mis-split and sent to the wrong place.
        choice.refusal = KivSettingsController::validate(settings);
        if (!choice.usable()) return choice;
        url = settings.connUsername + ':' + settings.connPassword + '@' + hostPort;
    } else if (choice.type == PROXY_TYPE_SOCKS5) {
        url = QStringLiteral("anonymous:anonymous@") + hostPort;
    } else if (choice.type == PROXY_TYPE_SOCKS4) {
        url = QStringLiteral("anonymous@") + hostPort;
    } else {
        url = hostPort;
    }
    choice.url = url.toStdString();
    return choice;
}
