#pragma once
// The services for real: each call runs on a worker thread of its own and completes from there.
// Completions stop once this object is gone, so a worker that outlives the host touches nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "services/file_feeding.h"
#include "services/http_transport.h"
#include "services/process_runner.h"
#include "services/self_update.h"
#include "services/services.h"

namespace tafu {

struct ServiceSettings {
  std::string caldav_base;
  UpdateSettings update;
};

// The build's settings, downloads into the user's temporary folder.
ServiceSettings built_in_service_settings();

class NativeServices : public Services {
 public:
  // `desktop` may be null: then no files can be fed.
  NativeServices(Platform& platform, std::shared_ptr<HttpTransport> transport, std::shared_ptr<ProcessRunner> runner,
                 std::shared_ptr<FeedingDesktop> desktop, ServiceSettings settings);
  ~NativeServices() override;
  NativeServices(const NativeServices&) = delete;
  NativeServices& operator=(const NativeServices&) = delete;

  void http_request(HttpRequest request, JsonDone done) override;
  void sync_feishu_caldav(std::string user, std::string pass, JsonDone done) override;
  void pick_files_to_eat() override;
  void perform_self_update(std::string url, std::function<void(VoidResult)> done) override;
  // Files dropped on the window: the same flow as picking, without the file dialog.
  void feed_dropped(std::vector<std::string> paths);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace tafu
