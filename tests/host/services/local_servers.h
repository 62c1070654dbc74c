#pragma once
// Real servers on loopback for the services tests: the scripted HTTP server (scripted_server.py)
// and Debian's radicale, each started by the test and stopped with it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "json.h"
#include "services/curl_transport.h"

// Handed to posix_spawnp so the child inherits the test's environment, PATH included.
extern char** environ;

namespace tafu::testing {

// A loopback port nothing listens on at the moment.
inline int free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and bind lets the kernel choose a free one; getsockname then reads
  // which it was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// Probes by opening a connection and closing it at once, without sending anything.
inline bool accepts_connections(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// A child process killed when the object goes; `stdout_pipe` gives its output to read.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& argv, bool pipe_stdout = false) {
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe_stdout) {
      if (::pipe(fds) != 0) throw std::runtime_error("pipe");
      posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
      posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
      throw std::runtime_error("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_stdout) {
      ::close(fds[1]);
      out_ = ::fdopen(fds[0], "r");
    }
  }
  ~ServerProcess() {
    // A server busy starting may not heed SIGTERM yet: a test never waits on it for long.
    ::kill(pid_, SIGTERM);
    for (int waited_ms = 0; ::waitpid(pid_, nullptr, WNOHANG) == 0; waited_ms += 20) {
      if (waited_ms == 5000) ::kill(pid_, SIGKILL);
      ::usleep(20 * 1000);
    }
    if (out_) std::fclose(out_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  std::string read_line() {
    char line[256] = {};
    return out_ && std::fgets(line, sizeof line, out_) ? line : "";
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

inline std::string services_test_dir() { return TAFU_SERVICES_TEST_DIR; }

class ScriptedServer {
 public:
  // Blocks until the script prints its first line. From "PORT 40123\n" the part after five
  // characters is taken, and stoi ignores the line break.
  ScriptedServer() : process_({"python3", services_test_dir() + "/scripted_server.py"}, true) {
    std::string line = process_.read_line();
    if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("the scripted server did not start");
    port_ = std::stoi(line.substr(5));
  }
  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

  void set_routes(const Json& routes) { control("PUT", "/__routes", to_json_text(routes)); }
  void clear_log() { control("DELETE", "/__log", ""); }
  Json log() { return Json::parse(control("GET", "/__log", "")); }
  // The body of a logged request (the log carries it base64-encoded).
  static std::string body_of(const Json& entry) {
    std::string b64 = entry["body"];
    // Decoded data is never longer than its base64 text, so this size is enough; the resize below
    // cuts it to the real length.
    std::string out(b64.size(), '\0');
    size_t n = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), b64.data(), b64.size(), nullptr, &n,
                      nullptr, sodium_base64_VARIANT_ORIGINAL);
    out.resize(n);
    return out;
  }

 private:
  // Talks to the server's own /__ paths. Any status but 200 throws, so a test cannot go on with
  // routes that were not set.
  std::string control(const char* method, const std::string& path, std::string body) {
    HttpExchange e;
    e.url = url(path);
    e.method = method;
    if (!body.empty()) e.body = std::move(body);
    HttpResponse r = transport_.exchange(e);
    if (!r.completed || r.status != 200) throw std::runtime_error("control request failed: " + path);
    return r.body;
  }
  ServerProcess process_;
  int port_ = 0;
  CurlTransport transport_;
};

// Debian's radicale on loopback with plain htpasswd users and the given folder of collections.
class Radicale {
 public:
  Radicale(const std::filesystem::path& dir, const std::string& users)
      : port_(free_port()), process_(start(dir, users, port_)) {
    // Tries for up to 300 times 20 ms, about six seconds of waiting.
    for (int i = 0; i < 300 && !accepts_connections(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!accepts_connections(port_)) throw std::runtime_error("radicale did not start");
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  // Writes the users and config files and returns the command line. It runs while process_ is
  // being initialized, so both files are complete before radicale starts. With owner_only, a user
  // reaches only the collections under their own name.
  static std::vector<std::string> start(const std::filesystem::path& dir, const std::string& users, int port) {
    std::ofstream(dir / "users") << users;
    std::ofstream(dir / "config") << "[server]\nhosts = 127.0.0.1:" << port << "\n"
                                  << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << (dir / "users").string()
                                  << "\nhtpasswd_encryption = plain\ndelay = 0\n"
                                  << "[rights]\ntype = owner_only\n"
                                  << "[storage]\nfilesystem_folder = " << (dir / "collections").string() << "\n"
                                  << "[web]\ntype = none\n[logging]\nlevel = error\n";
    return {"radicale", "--config", (dir / "config").string()};
  }
  // Must stay declared before process_: members are initialized in this order, and start() needs
  // the chosen port.
  int port_;
  ServerProcess process_;
};

}  // namespace tafu::testing
