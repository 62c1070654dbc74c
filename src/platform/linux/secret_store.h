#pragma once
// Secrets in the desktop's Secret Service through libsecret, keyed by the application id and name.
#include "platform/platform.h"

namespace tafu {

class LibsecretStore : public SecretStore {
 public:
  Result<std::string> read(const std::string& name) override;
  VoidResult write(const std::string& name, const std::string& value) override;
  VoidResult remove(const std::string& name) override;
};

}  // namespace tafu
