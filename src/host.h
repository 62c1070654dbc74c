#pragma once
// Everything the platform-neutral host logic works on, created once in main.
#include "app_state.h"
#include "platform/platform.h"
#include "serial_worker.h"
#include "services/services.h"

namespace tafu {

struct Host {
  AppState state;
  Platform& platform;
  SecretStore& secrets;
  Services& services;
  // Secret calls may block on the keyring: they run here, in the order the page sent them.
  SerialWorker secret_worker;

  Host(Platform& p, SecretStore& s, Services& sv) : platform(p), secrets(s), services(sv) {}
};

}  // namespace tafu
