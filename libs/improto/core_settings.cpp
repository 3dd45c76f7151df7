#include "core_settings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "dov_codes.h"

namespace {
std::atomic<int> connectTimeout{15};
std::atomic<int> proxyTimeout{30};
// Plain arrays, not strings: the I/O thread may still read them while a process
// that did not call dovShutdown runs its static destructors.
std::mutex smsGatewayMutex;
char smsGateway[DOV_SMS_GATEWAY_MAX + 1] = "";
constexpr const char* defaultBrokerHost = "broker.example.org";
constexpr int defaultBrokerPorts[2] = {2042, 443};
std::mutex brokerHostMutex;
char brokerHost[DOV_BROKER_HOST_MAX + 1] = "";  // empty: defaultBrokerHost
std::atomic<int> brokerPorts[2] = {defaultBrokerPorts[0], defaultBrokerPorts[1]};

// Stores value (NULL: empty) as the text of a setting of `capacity` bytes;
// DOV_WRONG_PARAMETER, the setting unchanged, when it does not fit.
template <size_t capacity>
int storeText(std::mutex& mutex, char (&setting)[capacity], const char* value) {
    const size_t len = value != nullptr ? strlen(value) : 0;
    if (len >= capacity) return DOV_WRONG_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex);
    if (len > 0) memcpy(setting, value, len);
    setting[len] = '\0';
    return DOV_OK;
}

int copyOut(const char* value, char* buf, int size) {
    if (buf == nullptr || size <= 0) return 0;
    size_t len = std::min(strlen(value), static_cast<size_t>(size - 1));
    memcpy(buf, value, len);
    buf[len] = '\0';
    return static_cast<int>(len);
}
}  // namespace

void dovSetConnectTimeout(int seconds) {
    connectTimeout = seconds > 0 ? seconds : 15;
}
int dovConnectTimeout() {
    return connectTimeout;
}

void dovSetProxyTimeout(int seconds) {
    proxyTimeout = seconds > 0 ? seconds : 30;
}
int dovProxyTimeout() {
    return proxyTimeout;
}

int dovSetSmsGateway(const char* address) {
    return storeText(smsGatewayMutex, smsGateway, address);
}

int dovSmsGateway(char* buf, int size) {
    std::lock_guard<std::mutex> lock(smsGatewayMutex);
    return copyOut(smsGateway, buf, size);
}

int dovSetBrokerHost(const char* host) {
    return storeText(brokerHostMutex, brokerHost, host);
}

int dovBrokerHost(char* buf, int size) {
    std::lock_guard<std::mutex> lock(brokerHostMutex);
    return copyOut(brokerHost[0] != '\0' ? brokerHost : defaultBrokerHost, buf, size);
}

void dovSetBrokerPorts(int first, int second) {
    const int ports[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        brokerPorts[i] = ports[i] >= 1 && ports[i] <= 65535 ? ports[i] : defaultBrokerPorts[i];
    }
}

int dovBrokerPort(int index) {
    return brokerPorts[index == 0 ? 0 : 1];
}
