#include "core_settings.h"

#include <atomic>

namespace {
std::atomic<int> connectTimeout{15};
std::atomic<int> proxyTimeout{30};
}  // namespace

void dovSetConnectTimeout(int seconds) { connectTimeout = seconds > 0 ? seconds : 15; }
int dovConnectTimeout() { return connectTimeout; }

void dovSetProxyTimeout(int seconds) { proxyTimeout = seconds > 0 ? seconds : 30; }
int dovProxyTimeout() { return proxyTimeout; }
