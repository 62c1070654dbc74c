#include "bridge/page_replies.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "json.h"
#include "ui_thread.h"

namespace tafu {

struct PendingReplies::Dropped {
  std::mutex mutex;
  std::vector<std::uint64_t> ids;
};

struct PendingReplies::Ticket {
  std::uint64_t id = 0;
  std::weak_ptr<Dropped> dropped;  // only the list, never the replies: a ticket may outlive them
  std::atomic<bool> answered{false};
  ~Ticket() {
    if (answered) return;
    if (auto list = dropped.lock()) {
      std::lock_guard lock(list->mutex);
      list->ids.push_back(id);
    }
  }
};

std::string unanswered_envelope() {
  return to_json_text(Json{{"ok", false}, {"error", "the command ended without an answer"}});
}

PendingReplies::PendingReplies(Platform& platform) : platform_(platform), dropped_(std::make_shared<Dropped>()) {}

PendingReplies::~PendingReplies() { release_all(); }

std::function<void(std::string)> PendingReplies::keep(std::unique_ptr<PageReply> reply) {
  require_ui_thread("keeping a page reply");
  refuse_dropped();
  std::uint64_t id = ++next_id_;
  waiting_.emplace(id, std::move(reply));
  auto ticket = std::make_shared<Ticket>();
  ticket->id = id;
  ticket->dropped = dropped_;
  // Pointers, not references: the callback runs on other threads after this frame is gone. The
  // posted answer runs on the UI thread, where the platform and these replies still exist.
  Platform* platform = &platform_;
  PendingReplies* self = this;
  return [platform, self, ticket](std::string envelope) {
    if (ticket->answered.exchange(true)) return;
    platform->post_to_main([self, id = ticket->id, envelope = std::move(envelope)] { self->answer(id, envelope); });
  };
}

void PendingReplies::answer(std::uint64_t id, const std::string& envelope) {
  require_ui_thread("answering a page reply");
  auto it = waiting_.find(id);
  if (it != waiting_.end()) {
    std::unique_ptr<PageReply> reply = std::move(it->second);
    waiting_.erase(it);
    reply->answer(envelope);
  }
  refuse_dropped();
}

void PendingReplies::refuse_dropped() {
  std::vector<std::uint64_t> ids;
  {
    std::lock_guard lock(dropped_->mutex);
    ids.swap(dropped_->ids);
  }
  for (std::uint64_t id : ids) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) continue;
    std::unique_ptr<PageReply> reply = std::move(it->second);
    waiting_.erase(it);
    reply->answer(unanswered_envelope());
  }
}

std::size_t PendingReplies::waiting() {
  require_ui_thread("counting page replies");
  refuse_dropped();
  return waiting_.size();
}

void PendingReplies::release_all() {
  require_ui_thread("releasing page replies");
  waiting_.clear();
}

}  // namespace tafu
