/*
 * Records one thread's id behind an atomic flag; while checks are on, a guarded call from another
 * thread prints its name and aborts.
 */
#include "ui_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tafu {

namespace {

std::atomic<bool> marked{false};
std::thread::id ui_thread_id;  // written once, before `marked` is set
#ifdef NDEBUG
std::atomic<bool> checking{false};
#else
std::atomic<bool> checking{true};
#endif

}  // namespace

void mark_ui_thread() {
  ui_thread_id = std::this_thread::get_id();
  marked.store(true, std::memory_order_release);
}

void check_ui_thread_always() { checking = true; }

// The acquire load pairs with the release store in mark_ui_thread(), so a thread that reads true
// also sees the id.
bool on_ui_thread() { return !marked.load(std::memory_order_acquire) || std::this_thread::get_id() == ui_thread_id; }

void require_ui_thread(const char* what) {
  if (!checking.load(std::memory_order_relaxed) || on_ui_thread()) return;
  std::fprintf(stderr, "Tafu pet: %s off the UI thread\n", what);
  std::abort();
}

}  // namespace tafu
