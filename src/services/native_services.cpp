#include "services/native_services.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "build_settings.h"
#include "services/caldav_fetch.h"
#include "services/http_relay.h"
#include "services/text.h"

namespace tafu {

namespace {

// What feeding emits its event through: the real platform while the services exist, nothing after.
// Work posted through it keeps this record alive until it has run on the UI thread.
class GuardedPlatform : public Platform {
 public:
  explicit GuardedPlatform(NativeServices::Shared& shared) : shared_(shared) {}
  void post_to_main(std::function<void()> fn) override;
  void evaluate_script(const std::string& script) override;
  // Feeding needs nothing else of the window.
  void quit(int) override {}
  void set_click_through(bool) override {}
  void set_input_region(const std::vector<Rect>&) override {}
  void set_paint_area(std::optional<Rect>) override {}
  bool move_window(Point) override { return false; }
  bool resize_window(int, int) override { return false; }
  std::optional<Point> window_position() override { return std::nullopt; }
  double scale_factor() override { return 1.0; }
  void set_keyboard_wanted(bool) override {}
  void show_window() override {}
  void hide_window() override {}
  std::string desktop_session() override { return {}; }
  std::string window_path() override { return {}; }
  bool window_follows_paint_area() override { return false; }
  std::optional<Rect> page_work_area() override { return std::nullopt; }
  std::optional<std::vector<Rect>> screen_work_areas() override { return std::nullopt; }
  std::optional<Rect> primary_work_area() override { return std::nullopt; }

 private:
  NativeServices::Shared& shared_;
};

}  // namespace

struct NativeServices::Shared : std::enable_shared_from_this<Shared> {
  std::mutex mutex;
  bool alive = true;
  Platform* platform;
  std::shared_ptr<HttpTransport> transport;
  std::shared_ptr<ProcessRunner> runner;
  std::shared_ptr<FeedingDesktop> desktop;
  ServiceSettings settings;
  GuardedPlatform guarded{*this};
  // Set from a pick's call until its flow has ended: a pick meanwhile only brings its dialog forward.
  std::atomic<bool> picking{false};
  // Set once an update was refused in a way that trying again would only repeat.
  std::atomic<bool> update_refused_for_good{false};

  // Runs `fn` only while the services still exist; the destructor waits for a running one.
  template <typename F>
  void complete(F fn) {
    // Held while `fn` runs, and the mutex is not recursive: `fn` must neither call complete again
    // nor destroy the services.
    std::lock_guard lock(mutex);
    if (alive) fn();
  }
};

namespace {

// The lock covers just the posting. `fn` later runs without it, so it can call evaluate_script,
// which takes the mutex itself and does nothing once the services are gone.
void GuardedPlatform::post_to_main(std::function<void()> fn) {
  shared_.complete(
      [&] { shared_.platform->post_to_main([keep = shared_.shared_from_this(), fn = std::move(fn)] { fn(); }); });
}

// Called from a worker: the web view is reached on the UI thread only.
void GuardedPlatform::evaluate_script(const std::string& script) {
  post_to_main([target = shared_.platform, script] { target->evaluate_script(script); });
}

// The returned result covers the posting alone, not what the job does later. The job holds its own
// reference to the record, so `*shared` stays valid however long it runs.
template <typename F>
VoidResult on_worker(WorkerPool& pool, std::shared_ptr<NativeServices::Shared> shared, F job) {
  return pool.post([shared = std::move(shared), job = std::move(job)]() mutable { job(*shared); });
}

void feed(NativeServices::Shared& shared, const std::vector<std::string>& paths) {
  if (shared.desktop) feed_paths(*shared.desktop, shared.guarded, paths);
}

}  // namespace

ServiceSettings built_in_service_settings() {
  // With an error_code a missing temporary folder does not throw: the path is then empty, and
  // Staging::create looks for a folder again when an update runs.
  std::error_code failed;
  return {kFeishuCaldavBase, {kUpdatePublicKey, std::filesystem::temp_directory_path(failed).string()}};
}

NativeServices::NativeServices(Platform& platform, std::shared_ptr<HttpTransport> transport,
                               std::shared_ptr<ProcessRunner> runner, std::shared_ptr<FeedingDesktop> desktop,
                               ServiceSettings settings, WorkerPool::ThreadStarter starter)
    : shared_(std::make_shared<Shared>()),
      http_pool_("http_request", kHttpWorkers, kHttpQueue, starter),
      caldav_pool_("sync_feishu_caldav", kCaldavWorkers, kCaldavQueue, starter),
      update_pool_("perform_self_update", kUpdateWorkers, kUpdateQueue, starter),
      feeding_pool_("pick_files_to_eat", kFeedingWorkers, kFeedingQueue, starter) {
  shared_->platform = &platform;
  shared_->transport = std::move(transport);
  shared_->runner = std::move(runner);
  shared_->desktop = std::move(desktop);
  shared_->settings = std::move(settings);
}

NativeServices::~NativeServices() {
  std::lock_guard lock(shared_->mutex);
  shared_->alive = false;
}

VoidResult NativeServices::http_request(HttpRequest request, JsonDone done) {
  return on_worker(http_pool_, shared_, [request = std::move(request), done = std::move(done)](Shared& s) {
    Json record = relay_http(*s.transport, request);
    s.complete([&] { done(std::move(record)); });
  });
}

VoidResult NativeServices::sync_feishu_caldav(std::string user, std::string pass, std::string server, JsonDone done) {
  CaldavAccount account{shared_->settings.caldav_base, std::move(user), std::move(pass)};
  if (!server.empty()) {
    // The user's own server: judged here, by the rule every address a user enters is held to.
    auto base = users_caldav_base(server);
    if (!base) {
      done(Json{{"ics", ""}, {"error", kServerRefusedError}, {"found", false}});
      return Ok{};
    }
    account.base = *base;
    account.users_server = true;
  }
  return on_worker(caldav_pool_, shared_, [account = std::move(account), done = std::move(done)](Shared& s) {
    Json record = fetch_caldav(*s.transport, account, std::chrono::system_clock::now());
    s.complete([&] { done(std::move(record)); });
  });
}

VoidResult NativeServices::pick_files_to_eat() {
  if (!shared_->desktop) return Ok{};
  // exchange sets the flag and reads its old value in one step, so two picks at the same moment
  // cannot both post a job.
  if (shared_->picking.exchange(true)) {
    shared_->desktop->bring_forward();
    return Ok{};
  }
  VoidResult started = on_worker(feeding_pool_, shared_, [](Shared& s) {
    feed(s, s.desktop->choose_files(kPickFilesTitle));
    s.picking = false;
  });
  // When posting failed no job will clear the flag; left set, it would turn later picks into a
  // mere bring_forward.
  if (!started.ok()) shared_->picking = false;
  return started;
}

// Shares the single feeding worker with picking, so dropped files wait until an open dialog is
// answered and its files are fed.
VoidResult NativeServices::feed_dropped(std::vector<std::string> paths) {
  return on_worker(feeding_pool_, shared_, [paths = std::move(paths)](Shared& s) { feed(s, paths); });
}

VoidResult NativeServices::perform_self_update(std::string url, std::function<void(VoidResult)> done) {
  return on_worker(update_pool_, shared_, [url = std::move(url), done = std::move(done)](Shared& s) {
    const UpdateSettings& update = s.settings.update;
    std::optional<UpdateRefusal> refusal = update_blocker(update);
    if (!refusal) refusal = perform_update(*s.transport, *s.runner, update, url).refusal;
    if (refusal && !retry_may_help(*refusal)) s.update_refused_for_good = true;
    VoidResult answer =
        refusal ? VoidResult(Error{update_refusal_text(*refusal, update.running_version, host_of(kProductSiteUrl))})
                : VoidResult(Ok{});
    s.complete([&] { done(std::move(answer)); });
  });
}

Json NativeServices::self_update_support() {
  const UpdateSettings& update = shared_->settings.update;
  std::optional<UpdateRefusal> blocker = update_blocker(update);
  std::string how = !blocker ? "" : *blocker == UpdateRefusal::kPackageManaged ? "system" : "download";
  std::string reason = blocker ? update_refusal_text(*blocker, update.running_version, host_of(kProductSiteUrl)) : "";
  return Json{{"able", !blocker}, {"how", how}, {"reason", reason}, {"retryHelps", !shared_->update_refused_for_good}};
}

// Both autostart calls work directly on the calling thread, without a pool or a completion.
Json NativeServices::autostart_state() { return read_autostart(shared_->settings.autostart); }

Json NativeServices::set_autostart(bool enabled) { return write_autostart(shared_->settings.autostart, enabled); }

}  // namespace tafu
