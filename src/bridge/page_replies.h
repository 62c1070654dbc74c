#pragma once
// The web view's reply objects for the page's messages belong to the UI thread: they are made,
// answered and released there only. The callbacks that answer them, though, travel through worker
// threads (a relay call) and are destroyed wherever their job ends. So a reply waits here, kept by
// the UI thread, and its callback carries only its number: whichever thread drops the callback, the
// reply is released on the UI thread, when it is answered.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/platform.h"

namespace tafu {

// One waiting reply of the web view. Answered once, then released; both on the UI thread.
class PageReply {
 public:
  virtual ~PageReply() = default;
  virtual void answer(const std::string& envelope) = 0;
};

class PendingReplies {
 public:
  explicit PendingReplies(Platform& platform);
  ~PendingReplies();
  PendingReplies(const PendingReplies&) = delete;
  PendingReplies& operator=(const PendingReplies&) = delete;

  // UI thread. Keeps `reply` and answers the callback that settles it: callable once from any
  // thread (it posts the answer to the UI thread), and safe to drop anywhere, even after this is
  // gone. A callback dropped unanswered has its reply refused, on the UI thread, at the next call.
  std::function<void(std::string)> keep(std::unique_ptr<PageReply> reply);
  // UI thread. How many replies wait for their answer.
  std::size_t waiting();
  // UI thread. Releases every waiting reply unanswered (before the web view goes).
  void release_all();

 private:
  struct Dropped;  // the numbers of callbacks dropped unanswered, from any thread
  struct Ticket;   // goes with a callback wherever it travels
  void answer(std::uint64_t id, const std::string& envelope);
  void refuse_dropped();

  Platform& platform_;
  std::uint64_t next_id_ = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<PageReply>> waiting_;
  std::shared_ptr<Dropped> dropped_;
};

// The answer envelope for a reply whose command ended without one.
std::string unanswered_envelope();

}  // namespace tafu
