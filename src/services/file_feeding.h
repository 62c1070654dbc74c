#pragma once
// File feeding: paths picked in a dialog or dropped on the window are confirmed by the user, moved
// to the trash, counted, and announced to the page as "tafu:files-eaten".
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tafu {

inline constexpr const char* kPickFilesTitle = "选择无用文件喂给塔芙（安全移入回收站）";
inline constexpr const char* kFeedingCaption = "投喂塔芙";

enum class TrashOutcome { moved, missing, failed };

// The desktop side of feeding. Every call comes from a feeding worker and may block it for as long
// as the user keeps a dialog open; the dialogs themselves run on the UI thread.
class FeedingDesktop {
 public:
  virtual ~FeedingDesktop() = default;
  // The paths chosen in a file dialog (several allowed), as the system gives them; none on cancel.
  virtual std::vector<std::string> choose_files(const std::string& title) = 0;
  // A Yes/No question; true for Yes.
  virtual bool confirm(const std::string& text, const std::string& caption) = 0;
  // Moves one item (a folder with its contents) to the trash; never deletes it outright.
  virtual TrashOutcome move_to_trash(const std::string& path) = 0;
  // Tells the user something, without waiting for an answer.
  virtual void inform(const std::string& text, const std::string& caption) = 0;
  // UI thread. Brings the open file dialog of choose_files, if any, to the front.
  virtual void bring_forward() {}
};

// The question shown before anything is moved: the count and the first five names.
std::string feeding_question(const std::vector<std::string>& paths);
// The notice for items that stayed where they were.
std::string not_moved_notice(const std::vector<std::string>& paths);
// Confirms, moves and counts; emits the event when at least one item went. Returns the count.
int feed_paths(FeedingDesktop& desktop, Platform& platform, const std::vector<std::string>& paths);

}  // namespace tafu
