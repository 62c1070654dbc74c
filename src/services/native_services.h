#pragma once
// The services for real: each kind of call runs on a few worker threads of its own, with a bounded
// queue, and completes from there. Completions stop once this object is gone, so a worker that
// outlives the host touches nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "services/autostart.h"
#include "services/file_feeding.h"
#include "services/http_transport.h"
#include "services/process_runner.h"
#include "services/self_update.h"
#include "services/services.h"
#include "worker_pool.h"

namespace tafu {

struct ServiceSettings {
  std::string caldav_base;
  UpdateSettings update;
  AutostartPlace autostart{};  // no folder: the entry cannot be set
};

// The build's settings, downloads into the user's temporary folder.
ServiceSettings built_in_service_settings();

class NativeServices : public Services {
 public:
  // `desktop` may be null: then no files can be fed.
  NativeServices(Platform& platform, std::shared_ptr<HttpTransport> transport, std::shared_ptr<ProcessRunner> runner,
                 std::shared_ptr<FeedingDesktop> desktop, ServiceSettings settings,
                 WorkerPool::ThreadStarter starter = WorkerPool::start_detached);
  ~NativeServices() override;
  NativeServices(const NativeServices&) = delete;
  NativeServices& operator=(const NativeServices&) = delete;

  VoidResult http_request(HttpRequest request, JsonDone done) override;
  VoidResult sync_feishu_caldav(std::string user, std::string pass, std::string server, JsonDone done) override;
  VoidResult pick_files_to_eat() override;
  VoidResult perform_self_update(std::string url, std::function<void(VoidResult)> done) override;
  Json self_update_support() override;
  Json autostart_state() override;
  Json set_autostart(bool enabled) override;
  // Files dropped on the window: the same flow as picking, without the file dialog.
  VoidResult feed_dropped(std::vector<std::string> paths);

  // Workers and waiting calls per kind: relay calls wait on the network, so several run at once;
  // one sync and one update at a time; feeding shows one dialog at a time.
  static constexpr std::size_t kHttpWorkers = 4, kHttpQueue = 64;
  static constexpr std::size_t kCaldavWorkers = 1, kCaldavQueue = 2;
  static constexpr std::size_t kUpdateWorkers = 1, kUpdateQueue = 1;
  static constexpr std::size_t kFeedingWorkers = 1, kFeedingQueue = 8;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  // Declared last: they go first, before the record their jobs complete through.
  WorkerPool http_pool_, caldav_pool_, update_pool_, feeding_pool_;
};

}  // namespace tafu
