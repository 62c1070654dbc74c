#pragma once
// The private folder and file the update's installer is downloaded into, made by the backend's OS
// layer so that nobody else can put or swap a file there. Both are removed again unless kept.
#include <memory>
#include <string>
#include <string_view>

#include "result.h"

namespace tafu {

class InstallerStaging {
 public:
  InstallerStaging();
  ~InstallerStaging();
  InstallerStaging(const InstallerStaging&) = delete;
  InstallerStaging& operator=(const InstallerStaging&) = delete;

  // Makes the folder under `root` (empty: the system's temporary folder) and the empty file in it.
  VoidResult create(const std::string& root);
  bool write(std::string_view data);
  // Closes the file before it is run ("text file busy" otherwise).
  bool close();
  const std::string& file() const;
  // The installer was started: it runs from the folder, which stays.
  void keep();

 private:
  struct Files;
  std::unique_ptr<Files> files_;
};

}  // namespace tafu
