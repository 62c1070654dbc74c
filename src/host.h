#pragma once
// Everything the platform-neutral host logic works on, created once in main.
#include <cstddef>

#include "app_state.h"
#include "bridge/notices.h"
#include "platform/notifier.h"
#include "platform/platform.h"
#include "serial_worker.h"
#include "services/services.h"

namespace tafu {

inline constexpr std::size_t kMaxWaitingSecretCalls = 64;

struct Host {
  AppState state;
  Platform& platform;
  SecretStore& secrets;
  Services& services;
  // Secret calls may block on the keyring: they run here, in the order the page sent them; a call
  // finding kMaxWaitingSecretCalls already waiting is refused.
  SerialWorker secret_worker{kMaxWaitingSecretCalls};
  // The desktop's notifications; none where the program could not register with the session bus.
  Notifier* notifier = nullptr;
  NoticeBudget notice_budget;

  Host(Platform& p, SecretStore& s, Services& sv) : platform(p), secrets(s), services(sv) {}
};

}  // namespace tafu
