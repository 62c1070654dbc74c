#include "platform/posix/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/posix/program_environment.h"
#include "services/text.h"

namespace tafu {

namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    reset(o.release());
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return true;
  }
};

struct Streams {
  bool in = false, out = false, err = false;  // piped, or /dev/null
};

struct Child {
  pid_t pid = -1;
  Fd in, out, err;
};

Result<Child> spawn(const std::vector<std::string>& argv, Streams streams, bool new_session) {
  if (argv.empty()) return Error{"nothing to run"};
  Pipe in, out, err;
  if ((streams.in && !in.open()) || (streams.out && !out.open()) || (streams.err && !err.open()))
    return Error{std::strerror(errno)};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  auto wire = [&](bool piped, int child_end, int target, int flags) {
    if (piped)
      posix_spawn_file_actions_adddup2(&actions, child_end, target);
    else
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", flags, 0);
  };
  wire(streams.in, in.read.get(), 0, O_RDONLY);
  wire(streams.out, out.write.get(), 1, O_WRONLY);
  wire(streams.err, err.write.get(), 2, O_WRONLY);
  // Nothing else of the host (window, sockets) leaks into the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment = environment_for_programs();
  std::vector<char*> env;
  for (auto& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  Child child;
  int rc = posix_spawnp(&child.pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Error{"cannot start " + argv[0] + ": " + std::strerror(rc)};
  child.in = std::move(in.write);
  child.out = std::move(out.read);
  child.err = std::move(err.read);
  return child;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Writes the input and reads both output pipes at the same time, so that no pipe fills up and
// stalls the child. A child that stops reading early does not end the host with SIGPIPE.
std::string pump(Child& child, const std::string& input) {
  std::string out;
  size_t written = 0;
  if (child.in.get() >= 0) {
    ::fcntl(child.in.get(), F_SETFL, ::fcntl(child.in.get(), F_GETFL) | O_NONBLOCK);
    if (input.empty()) child.in.reset();
  }
  char buffer[65536];
  for (;;) {
    pollfd fds[3];
    int n = 0;
    int in_slot = -1, out_slot = -1, err_slot = -1;
    if (child.in.get() >= 0) fds[in_slot = n++] = {child.in.get(), POLLOUT, 0};
    if (child.out.get() >= 0) fds[out_slot = n++] = {child.out.get(), POLLIN, 0};
    if (child.err.get() >= 0) fds[err_slot = n++] = {child.err.get(), POLLIN, 0};
    if (n == 0) break;
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (in_slot >= 0 && fds[in_slot].revents) {
      ssize_t w = ::write(child.in.get(), input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) child.in.reset();
    }
    for (int slot : {out_slot, err_slot}) {
      if (slot < 0 || !fds[slot].revents) continue;
      ssize_t r = ::read(fds[slot].fd, buffer, sizeof buffer);
      if (r > 0 && slot == out_slot) out.append(buffer, static_cast<size_t>(r));
      if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) (slot == out_slot ? child.out : child.err).reset();
    }
  }
  return out;
}

// Writing to a pipe whose reader is gone raises SIGPIPE: keep it away from the host while pumping.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SigpipeGuard() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t old_;
};

std::string input_text(const std::optional<Json>& input) { return input ? to_json_text(*input) : std::string(); }

}  // namespace

Result<std::string> PosixProcessRunner::run_captured(const std::vector<std::string>& argv,
                                                     const std::optional<Json>& input) {
  auto child = spawn(argv, {input.has_value(), true, true}, false);
  if (!child.ok()) return Error{child.error()};
  std::string out;
  {
    SigpipeGuard guard;
    out = pump(child.value(), input_text(input));
  }
  wait_for(child.value().pid);
  return to_valid_utf8(out);
}

Result<int> PosixProcessRunner::run_for_status(const std::vector<std::string>& argv, const std::optional<Json>& input) {
  auto child = spawn(argv, {input.has_value(), false, false}, false);
  if (!child.ok()) return Error{child.error()};
  {
    SigpipeGuard guard;
    pump(child.value(), input_text(input));
  }
  int status = wait_for(child.value().pid);
  if (status < 0) return Error{"cannot wait for " + argv[0]};
  return status;
}

VoidResult PosixProcessRunner::start_detached(const std::vector<std::string>& argv) {
  auto child = spawn(argv, {}, true);
  if (!child.ok()) return Error{child.error()};
  // Reap it if the host outlives it; otherwise it is handed to init when the host ends.
  std::thread([pid = child.value().pid] { wait_for(pid); }).detach();
  return Ok{};
}

}  // namespace tafu
