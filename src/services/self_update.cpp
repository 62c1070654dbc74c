/*
 * Downloads an update, checks its signature and starts it, and answers beforehand whether this
 * program may update itself at all. perform_update fetches the small signature, checks its key and
 * version, and only then streams the installer through the hash into a Staging folder. Each failed
 * step returns an UpdateOutcome carrying a refusal, and Staging's destructor then removes what was
 * downloaded. update_blocker needs no network; it compares the running program with the per-user
 * install and looks for a key. update_refusal_text and retry_may_help turn a refusal into the
 * page's words and advice.
 */
#include "services/self_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app_identity.h"
#include "services/minisign.h"
#include "services/text.h"

namespace tafu {

namespace {

// Checked in the body sink as well as set on the exchange: exactly 65536 bytes still pass, one
// more makes the sink return false.
constexpr size_t kMaxSignatureSize = 64 * 1024;

// The download folder and file; removed again unless the installer was started.
class Staging {
 public:
  ~Staging() {
    // fd_ is negative when create() never opened the file or close() has already given the
    // descriptor up.
    if (fd_ >= 0) ::close(fd_);
    if (keep_) return;
    // The file goes before the folder, since rmdir removes only empty folders.
    if (!file_.empty()) ::unlink(file_.c_str());
    if (!dir_.empty()) ::rmdir(dir_.c_str());
  }

  VoidResult create(const std::string& root) {
    // With an error_code the lookup gives an empty path instead of throwing, and the next check
    // turns that into an error.
    std::error_code no_temp;
    std::string parent = root.empty() ? std::filesystem::temp_directory_path(no_temp).string() : root;
    if (parent.empty()) return Error{"no temporary folder"};
    std::string pattern = parent + "/tafu-update-XXXXXX";
    // mkdtemp replaces the six X in place, so the string holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) return Error{std::string("cannot make a download folder: ") + std::strerror(errno)};
    dir_ = pattern;  // mkdtemp makes it 0700: nobody else can put or swap a file in it
    // The name is a constant, so nothing in the update's address can influence the path.
    file_ = dir_ + "/" + kInstallerName;
    // O_EXCL insists on a new file, O_CLOEXEC keeps the writing descriptor out of child processes,
    // and mode 0700 lets the owner execute the installer.
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd_ < 0) return Error{std::string("cannot create the installer file: ") + std::strerror(errno)};
    return Ok{};
  }

  // One write may take only part of the data: of 10000 bytes with 4096 written, the loop goes on
  // with the other 5904. An interrupted call is repeated; a result of 0 counts as failure, so the
  // loop cannot spin.
  bool write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Closes the file before it is run ("text file busy" otherwise).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::fsync(fd) == 0 && ::close(fd) == 0;
  }

  const std::string& file() const { return file_; }
  void keep() { keep_ = true; }

 private:
  std::string dir_, file_;
  int fd_ = -1;
  bool keep_ = false;
};

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool is_allowed_address(const std::string& url, bool allow_loopback_http) {
  if (!is_http_url(url)) return false;
  if (starts_with_nocase(url, "https://")) return true;
  auto origin = origin_of(url);
  return allow_loopback_http && origin && origin->rfind("http://127.0.0.1:", 0) == 0;
}

}  // namespace

std::string user_program_path(const char* home) {
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/bin/" + kPackageName;
}

bool is_package_managed(const std::string& running, const std::string& user_program) {
  std::error_code failed;
  // A path that cannot be examined, such as a missing per-user program, counts as managed, so
  // doubt blocks the update.
  return user_program.empty() || !std::filesystem::equivalent(running, user_program, failed) || failed;
}

namespace {

// `prefix` has to end in a slash. With "/usr/", "/usr/bin/x" is the system's, while
// "/usr/local/bin/x" is not and is refused as kNotUserInstall.
bool is_systems(const std::string& program, const std::string& prefix) {
  return program.starts_with(prefix) && !program.starts_with(prefix + "local/");
}

UpdateOutcome refused(UpdateRefusal refusal, std::string detail) { return {refusal, std::move(detail)}; }

}  // namespace

std::optional<UpdateRefusal> update_blocker(const UpdateSettings& settings) {
  // An empty running_program skips the install check; the key is still required.
  if (!settings.running_program.empty() && is_package_managed(settings.running_program, settings.user_program))
    return is_systems(settings.running_program, settings.system_prefix) ? UpdateRefusal::kPackageManaged
                                                                        : UpdateRefusal::kNotUserInstall;
  if (settings.public_key.empty()) return UpdateRefusal::kNoKey;
  return std::nullopt;
}

std::string update_refusal_text(UpdateRefusal refusal, const std::string& running_version, const std::string& site) {
  switch (refusal) {
    case UpdateRefusal::kPackageManaged:
      return kPackageManagedText;
    case UpdateRefusal::kNotUserInstall:
      return "这个塔芙不是按用户安装的版本（比如从源码目录运行），不能自己更新，请到 " + site + " 下载新版～";
    case UpdateRefusal::kNoKey:
      return "这个版本没有内置更新公钥，核验不了更新包，请到 " + site + " 下载新版～";
    case UpdateRefusal::kNotHttps:
      return "更新包的地址不是 https，塔芙没有下载它，请到 " + site + " 下载新版～";
    case UpdateRefusal::kUnsigned:
      return "更新包没有有效的发布者签名，塔芙没有安装它，请到 " + site + " 下载新版～";
    case UpdateRefusal::kNotNewer:
      return "更新包签名写的版本不比现在的 v" + running_version + " 新，塔芙没有装回旧版，请到 " + site + " 看看～";
    case UpdateRefusal::kDownload:
      return "下载更新包失败，请检查网络后重试，或到 " + site + " 手动下载～";
    case UpdateRefusal::kStart:
      return "更新包已下载并核验，却启动不了，请稍后重试，或到 " + site + " 手动下载～";
  }
  // Reached only by a value outside the enumerators; with no default label, compilers can warn
  // when a new refusal lacks its text.
  return "";
}

bool retry_may_help(UpdateRefusal refusal) {
  return refusal == UpdateRefusal::kDownload || refusal == UpdateRefusal::kStart;
}

// Blocks its thread through both exchanges, whose total limits of 60000 ms and 1800000 ms add up
// to 31 minutes. It does not compare the running program with the per-user install; that is
// update_blocker's part.
UpdateOutcome perform_update(HttpTransport& transport, ProcessRunner& runner, const UpdateSettings& settings,
                             const std::string& url) {
  if (!is_allowed_address(url, settings.allow_loopback_http))
    return refused(UpdateRefusal::kNotHttps, "not an https address");
  if (settings.public_key.empty()) return refused(UpdateRefusal::kNoKey, "no update key is built in");
  const bool https_only = !settings.allow_loopback_http;

  // The signature first: without one of ours, naming a newer version, nothing is downloaded.
  HttpExchange get_signature{url + ".minisig", "GET", {}, std::nullopt, kDownloadTimeout, true, nullptr};
  get_signature.max_body = kMaxSignatureSize;
  get_signature.total_timeout = kSignatureTotalTimeout;
  get_signature.https_only = https_only;
  std::string signature;
  get_signature.body_sink = [&](std::string_view piece) {
    signature.append(piece);
    return signature.size() <= kMaxSignatureSize;
  };
  HttpResponse sig = transport.exchange(get_signature);
  // A server that answers, but has no signature for the file: it is unsigned.
  if (sig.completed && (sig.status == 404 || sig.status == 410))
    return refused(UpdateRefusal::kUnsigned, "no signature: status " + std::to_string(sig.status));
  // Other statuses count as a download failure, which retry_may_help lets the user try again: a
  // 503 lands here, a 404 above.
  if (!sig.completed || sig.status < 200 || sig.status > 299)
    return refused(UpdateRefusal::kDownload,
                   "no signature: " + (sig.failure.empty() ? "status " + std::to_string(sig.status) : sig.failure));
  minisign_detail::Session check(settings.public_key, signature);
  if (!check.ok()) return refused(UpdateRefusal::kUnsigned, check.error());
  // A prehashed signature covers a hash of the file, which is what allows the installer to be
  // checked piece by piece.
  if (!check.prehashed())
    return refused(UpdateRefusal::kUnsigned, "a legacy signature: the installer would have to be held in memory");
  std::string version = signed_version(check.trusted_comment());
  if (!is_newer_version(version, settings.running_version))
    return refused(UpdateRefusal::kNotNewer, "the signature names no version newer than " + settings.running_version +
                                                 ": \"" + check.trusted_comment().substr(0, 80) + "\"");

  Staging staging;
  if (auto made = staging.create(settings.temp_root); !made.ok()) return refused(UpdateRefusal::kStart, made.error());
  HttpExchange get_installer{url, "GET", {}, std::nullopt, kDownloadTimeout, true, nullptr};
  get_installer.max_body = settings.max_installer;
  get_installer.total_timeout = kInstallerTotalTimeout;
  get_installer.https_only = https_only;
  // Hashed as it is written: the file is never read back nor held whole.
  get_installer.body_sink = [&](std::string_view piece) {
    // The hash and the file get the same pieces in the same order, so the verdict on the hash
    // holds for the file only if each write succeeds; a failed one returns false.
    check.update(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    return staging.write(piece);
  };
  HttpResponse installer = transport.exchange(get_installer);
  if (!installer.completed || installer.status < 200 || installer.status > 299)
    return refused(UpdateRefusal::kDownload,
                   "download failed: " +
                       (installer.failure.empty() ? "status " + std::to_string(installer.status) : installer.failure));

  // Asked only after a complete 2xx download, so a broken transfer is reported as kDownload and
  // not as a bad signature.
  auto verified = check.finish();
  // The staging folder goes with the unverified file.
  if (!verified.ok()) return refused(UpdateRefusal::kUnsigned, verified.error());
  if (!staging.close()) return refused(UpdateRefusal::kStart, "cannot write the installer");

  auto started = runner.start_detached({staging.file(), "/S"});
  if (!started.ok()) return refused(UpdateRefusal::kStart, started.error());
  // From here the running installer needs its file, so the destructor must leave it; a failed
  // start returns earlier and still cleans up.
  staging.keep();
  return {};
}

}  // namespace tafu
