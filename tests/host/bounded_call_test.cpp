/*
 * Checks BoundedCall against fake GTasks in place of a real asynchronous service. start_call ties
 * a task to the call's cancellable and completion callback, a start function decides how the task
 * ends, and wait() then yields a result or null. One test runs three endings under short limits
 * and measures the time, the other looks at the thread's default main context.
 */
#include "platform/linux/bounded_call.h"

#include <gtest/gtest.h>

#include <functional>

namespace tafu {
namespace {

using std::chrono::milliseconds;

// A fake asynchronous call on the thread's default context: `start` gets its task and decides when,
// or whether, to return it.
GTask* start_call(BoundedCall& call, const std::function<void(GTask*)>& start) {
  // g_task_new remembers the thread-default context of this moment, so the BoundedCall must exist
  // first. The caller owns the returned reference and has to release it.
  GTask* task = g_task_new(nullptr, call.cancellable(), BoundedCall::finished, &call);
  start(task);
  return task;
}

void return_soon(GTask* task) {
  // Attached by hand to the thread-default context, because g_idle_add would use the global one.
  // The source holds its own task reference, dropped through g_object_unref.
  GSource* idle = g_idle_source_new();
  g_source_set_callback(
      idle,
      [](gpointer t) {
        g_task_return_boolean(G_TASK(t), TRUE);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(task), g_object_unref);
  g_source_attach(idle, g_main_context_get_thread_default());
  g_source_unref(idle);
}

// The task returns TRUE even here, but a GTask checks its cancellable by default, so propagating
// gives FALSE with G_IO_ERROR_CANCELLED.
void return_when_cancelled(GTask* task) {
  g_cancellable_connect(g_task_get_cancellable(task),
                        G_CALLBACK(+[](GCancellable*, gpointer t) { g_task_return_boolean(G_TASK(t), TRUE); }),
                        g_object_ref(task), g_object_unref);
}

void never_return(GTask*) {}

TEST(BoundedCall, EndsWithTheCallOrCancelsItAtTheDeadlineOrGivesUp) {
  struct Case {
    const char* name;
    void (*start)(GTask*);
    bool answered;   // wait() gives a result
    bool cancelled;  // that result is G_IO_ERROR_CANCELLED
    bool timed_out;
  } cases[] = {
      {"answers in time", return_soon, true, false, false},
      {"ends once cancelled", return_when_cancelled, true, true, true},
      {"ignores the cancellation", never_return, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GTask* task = nullptr;
    gint64 started = g_get_monotonic_time();
    {
      BoundedCall call(milliseconds(100), milliseconds(100));
      task = start_call(call, c.start);
      GAsyncResult* result = call.wait();
      ASSERT_EQ(result != nullptr, c.answered);
      EXPECT_EQ(call.timed_out(), c.timed_out);
      if (result) {
        GError* error = nullptr;
        gboolean value = g_task_propagate_boolean(G_TASK(result), &error);
        EXPECT_EQ(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED), c.cancelled);
        EXPECT_EQ(value, !c.cancelled);
        if (error) g_error_free(error);
      }
    }
    gint64 took_ms = (g_get_monotonic_time() - started) / 1000;
    if (c.timed_out) {
      // With both limits at 100 ms, a task that ends on cancellation takes at least 100 ms, and
      // one that ignores it at least 100 + 100 = 200 ms.
      EXPECT_GE(took_ms, c.answered ? 100 : 200) << "waited for the deadline (and the give-up)";
    }
    // A call given up that ends later reaches nothing: its context is never run again.
    if (!c.answered) g_task_return_boolean(task, TRUE);
    g_object_unref(task);
  }
}

TEST(BoundedCall, LeavesTheThreadsDefaultContextAsItWas) {
  // This call hands out a new reference each time, hence the two unrefs at the end.
  GMainContext* before = g_main_context_ref_thread_default();
  {
    BoundedCall call(milliseconds(1000));
    EXPECT_NE(g_main_context_get_thread_default(), before) << "the call runs on a context of its own";
    g_object_unref(start_call(call, return_soon));
    ASSERT_NE(call.wait(), nullptr);
  }
  GMainContext* after = g_main_context_ref_thread_default();
  EXPECT_EQ(after, before);
  g_main_context_unref(after);
  g_main_context_unref(before);
}

}  // namespace
}  // namespace tafu
