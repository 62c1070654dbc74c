#pragma once
// One asynchronous GIO-style call (libsecret's, say) run to its end on the calling thread, on a main
// context of its own, and cancelled when it outlasts its deadline: a service that owns its bus name
// but never answers would otherwise hold the thread without end. The timeout is a source on that same
// context, so the cancellation and whatever the library does about it (a prompt's Dismiss) happen on
// this thread, as the rest of the call does. A cancelled call that still has not ended a while later
// (a Dismiss the service never completes) is given up: its context is never run again, so nothing of
// it reaches this object once gone.
#include <gio/gio.h>

#include <chrono>

namespace tafu {

class BoundedCall {
 public:
  // Past `deadline` the call is cancelled; `give_up` later still running, it is given up. The default
  // is longer than D-Bus's own timeout for a call (25 s), within which a prompt's Dismiss ends.
  explicit BoundedCall(std::chrono::milliseconds deadline,
                       std::chrono::milliseconds give_up = std::chrono::milliseconds(30000));
  ~BoundedCall();
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  // Passed to the call: the cancellable, and the callback with this object as its data.
  GCancellable* cancellable() const { return cancellable_; }
  static void finished(GObject* source, GAsyncResult* result, gpointer self);
  // Runs the context until the call has finished (by itself, or by its cancellation); the result
  // lives as long as this object. Null when the call was given up.
  GAsyncResult* wait();
  // Whether the deadline cancelled the call.
  bool timed_out() const { return timed_out_; }

 private:
  static gboolean on_deadline(gpointer self);
  static gboolean on_give_up(gpointer self);

  GMainContext* context_;
  GCancellable* cancellable_;
  GSource* deadline_;
  guint give_up_ms_;
  GSource* give_up_ = nullptr;
  GAsyncResult* result_ = nullptr;
  bool timed_out_ = false;
  bool given_up_ = false;
};

}  // namespace tafu
