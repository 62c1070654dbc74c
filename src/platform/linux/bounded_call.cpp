/*
 * Runs a private main context until a callback leaves a result or the give-up flag, which wait()
 * checks after each turn. The object is built first, then the call started, then wait() entered,
 * all on one thread. With a deadline of 5 s and the default 30 s after it, a call that never ends
 * makes wait() return null after about 35 s.
 */
#include "platform/linux/bounded_call.h"

namespace tafu {

BoundedCall::BoundedCall(std::chrono::milliseconds deadline, std::chrono::milliseconds give_up)
    : context_(g_main_context_new()),
      cancellable_(g_cancellable_new()),
      deadline_(g_timeout_source_new(guint(deadline.count()))),
      give_up_ms_(guint(give_up.count())) {
  // The call's own sources (its D-Bus replies among them) go to this context while it is the default.
  g_main_context_push_thread_default(context_);
  g_source_set_callback(deadline_, on_deadline, this, nullptr);
  g_source_attach(deadline_, context_);
}

BoundedCall::~BoundedCall() {
  // A source that has fired has left the context but still holds its creation reference; give_up_
  // stays null unless the deadline passed.
  for (GSource* source : {deadline_, give_up_}) {
    if (!source) continue;
    g_source_destroy(source);
    g_source_unref(source);
  }
  if (result_) g_object_unref(result_);
  // Thread-default contexts nest, so calls that overlap on one thread must be destroyed in reverse
  // order.
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
  g_object_unref(cancellable_);
}

void BoundedCall::finished(GObject*, GAsyncResult* result, gpointer self) {
  static_cast<BoundedCall*>(self)->result_ = G_ASYNC_RESULT(g_object_ref(result));
}

GAsyncResult* BoundedCall::wait() {
  while (!result_ && !given_up_) g_main_context_iteration(context_, TRUE);
  return result_;
}

gboolean BoundedCall::on_deadline(gpointer self) {
  auto* call = static_cast<BoundedCall*>(self);
  call->timed_out_ = true;
  // A cancelled call still ends through its callback, with G_IO_ERROR_CANCELLED.
  g_cancellable_cancel(call->cancellable_);
  call->give_up_ = g_timeout_source_new(call->give_up_ms_);
  g_source_set_callback(call->give_up_, on_give_up, call, nullptr);
  g_source_attach(call->give_up_, call->context_);
  return G_SOURCE_REMOVE;
}

gboolean BoundedCall::on_give_up(gpointer self) {
  static_cast<BoundedCall*>(self)->given_up_ = true;
  return G_SOURCE_REMOVE;
}

}  // namespace tafu
