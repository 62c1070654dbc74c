#pragma once
// File feeding on GTK: dialogs on the UI thread (the feeding worker waits for the answer, the UI
// thread does not), moves to the freedesktop trash with GIO on the worker.
#include "services/file_feeding.h"

namespace tafu {

class LinuxPlatform;

class GtkFeedingDesktop : public FeedingDesktop {
 public:
  explicit GtkFeedingDesktop(LinuxPlatform& platform) : platform_(platform) {}
  std::vector<std::string> choose_files(const std::string& title) override;
  bool confirm(const std::string& text, const std::string& caption) override;
  TrashOutcome move_to_trash(const std::string& path) override;
  void inform(const std::string& text, const std::string& caption) override;
  void bring_forward() override;

 private:
  LinuxPlatform& platform_;
  void* chooser_ = nullptr;  // UI thread: the open file dialog; GTK clears it when the dialog goes
};

// Moves one path to the trash with GIO (any thread); exposed for the tests.
TrashOutcome trash_path(const std::string& path);

// Files dropped on the web view (a text/uri-list) go to `feed`, with their local paths as the system
// gives them; other drops (text into a field) stay with the page. UI thread.
void accept_file_drops(LinuxPlatform& platform, std::function<void(std::vector<std::string>)> feed);

}  // namespace tafu
