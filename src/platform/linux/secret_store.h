#pragma once
// Secrets in the desktop's Secret Service through libsecret, keyed by the application id and name.
#include <chrono>
#include <optional>

#include "platform/platform.h"

namespace tafu {

// How long one call may take: long enough for the user to type the keyring's password into its unlock
// prompt, short enough that a store that never answers does not hold the secret worker for good.
inline constexpr std::chrono::milliseconds kSecretCallDeadline{90000};

class LibsecretStore : public SecretStore {
 public:
  // Each call fails once it has waited `deadline` (kSecretCallDeadline unless given).
  explicit LibsecretStore(std::optional<std::chrono::milliseconds> deadline = std::nullopt);
  Result<std::string> read(const std::string& name) override;
  VoidResult write(const std::string& name, const std::string& value) override;
  VoidResult remove(const std::string& name) override;

 private:
  std::chrono::milliseconds deadline_;
};

}  // namespace tafu
