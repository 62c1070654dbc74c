#include "services/installer_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "services/self_update.h"

namespace tafu {

struct InstallerStaging::Files {
  std::string dir, file;
  int fd = -1;
  bool keep = false;
};

InstallerStaging::InstallerStaging() : files_(std::make_unique<Files>()) {}

InstallerStaging::~InstallerStaging() {
  if (files_->fd >= 0) ::close(files_->fd);
  if (files_->keep) return;
  if (!files_->file.empty()) ::unlink(files_->file.c_str());
  if (!files_->dir.empty()) ::rmdir(files_->dir.c_str());
}

VoidResult InstallerStaging::create(const std::string& root) {
  std::error_code no_temp;
  std::string parent = root.empty() ? std::filesystem::temp_directory_path(no_temp).string() : root;
  if (parent.empty()) return Error{"no temporary folder"};
  std::string pattern = parent + "/tafu-update-XXXXXX";
  if (!::mkdtemp(pattern.data())) return Error{std::string("cannot make a download folder: ") + std::strerror(errno)};
  files_->dir = pattern;  // mkdtemp makes it 0700: nobody else can put or swap a file in it
  files_->file = files_->dir + "/" + kInstallerName;
  files_->fd = ::open(files_->file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (files_->fd < 0) return Error{std::string("cannot create the installer file: ") + std::strerror(errno)};
  return Ok{};
}

bool InstallerStaging::write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(files_->fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool InstallerStaging::close() {
  int fd = files_->fd;
  files_->fd = -1;
  return ::fsync(fd) == 0 && ::close(fd) == 0;
}

const std::string& InstallerStaging::file() const { return files_->file; }

void InstallerStaging::keep() { files_->keep = true; }

}  // namespace tafu
