#include "platform/posix/xdg_autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "app_identity.h"
#include "services/autostart.h"

namespace tafu {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and answers whether the close succeeded (a failed close may mean lost data).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string entry_path(const AutostartPlace& place) { return place.folder + "/" + kDesktopFileId + ".desktop"; }

bool is_absolute(const char* path) { return path && path[0] == '/'; }

// The folder and its missing parents; new folders are private to the user, as XDG asks.
bool make_folders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string autostart_folder(const char* xdg_config_home, const char* home) {
  if (is_absolute(xdg_config_home)) return std::string(xdg_config_home) + "/autostart";
  if (is_absolute(home)) return std::string(home) + "/.config/autostart";
  return "";
}

std::string desktop_exec_value(const std::string& path) {
  // Inside a quoted argument `"`, `` ` ``, `$` and `\` are escaped with a backslash; then the value's
  // own escaping doubles every backslash; `%` starts a field code, so it is doubled too.
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$') {
      out += "\\\\";
      out += c;
    } else if (c == '\\') {
      out += "\\\\\\\\";
    } else if (c == '%') {
      out += "%%";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string autostart_entry_text(const std::string& executable) {
  return std::string("[Desktop Entry]\n") +
         "Type=Application\n"
         "Name=" +
         kProductName +
         "\n"
         "Comment=" +
         kDescription +
         "\n"
         "Exec=" +
         desktop_exec_value(executable) +
         "\n"
         "Icon=" +
         kPackageName +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_entry_present(const AutostartPlace& place) {
  std::ifstream in(entry_path(place));
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Hidden=true") return false;
  }
  return true;
}

int remove_autostart_entry(const AutostartPlace& place) {
  if (::unlink(entry_path(place).c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

int store_autostart_entry(const AutostartPlace& place) {
  if (!make_folders(place.folder)) return errno;
  // A temporary file renamed over the entry: the desktop never reads half of one.
  std::string temp = place.folder + "/." + kDesktopFileId + ".desktop.XXXXXX";
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) return errno;
  const std::string text = autostart_entry_text(place.executable);
  bool written = write_all(fd.get(), text) && ::fchmod(fd.get(), 0644) == 0 && ::fsync(fd.get()) == 0;
  int error = errno;
  if (!fd.close() && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temp.c_str(), entry_path(place).c_str()) == 0) return 0;
  if (written) error = errno;
  ::unlink(temp.c_str());
  return error;
}

}  // namespace tafu
