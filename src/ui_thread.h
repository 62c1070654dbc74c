#pragma once
// The UI thread is the only one that may touch the toolkit's and the web view's objects: WebKit's
// allocator panics when one of its objects is released elsewhere, long after the fault. Debug builds
// and the test host stop at the faulty call itself, naming it.
namespace tafu {

// Called once, on the thread that runs the event loop, before any window exists.
void mark_ui_thread();
// Also in a release build: the test host checks every call.
void check_ui_thread_always();
// True on the marked thread (and before any thread is marked).
bool on_ui_thread();
// Where checks are on, ends the program with a message naming `what` when called off the UI thread.
void require_ui_thread(const char* what);

}  // namespace tafu
