/*
 * Asks the user to confirm a list of paths, then moves each one to the trash through the desktop
 * interface and sorts the outcomes. Items that could not be moved are named in a notice, and the
 * page gets one event with the number that did move. Both texts show at most five names.
 */
#include "services/file_feeding.h"

#include "bridge/events.h"
#include "services/text.h"

namespace tafu {

namespace {

std::string names_of(const std::vector<std::string>& paths, size_t limit) {
  std::string names;
  for (size_t i = 0; i < paths.size() && i < limit; ++i) {
    if (i) names += ", ";
    names += to_valid_utf8(last_path_component(paths[i]));
  }
  return names;
}

}  // namespace

std::string feeding_question(const std::vector<std::string>& paths) {
  return "确定把这 " + std::to_string(paths.size()) + " 个文件喂给塔芙并移入回收站吗？\n\n" + names_of(paths, 5);
}

std::string not_moved_notice(const std::vector<std::string>& paths) {
  return "有 " + std::to_string(paths.size()) + " 个文件无法移入回收站，已原样保留：\n\n" + names_of(paths, 5) +
         (paths.size() > 5 ? " …" : "");
}

int feed_paths(FeedingDesktop& desktop, Platform& platform, const std::vector<std::string>& paths) {
  if (paths.empty()) return 0;
  std::string first_name = to_valid_utf8(last_path_component(paths.front()));
  if (!desktop.confirm(feeding_question(paths), kFeedingCaption)) return 0;
  int count = 0;
  std::vector<std::string> kept;
  for (const std::string& path : paths) {
    switch (desktop.move_to_trash(path)) {
      case TrashOutcome::moved:
        ++count;
        break;
      // Neither counted nor reported: with one moved, one missing and one failed path, the count
      // is 1 and the notice lists one item.
      case TrashOutcome::missing:
        break;
      case TrashOutcome::failed:
        kept.push_back(path);
        break;
    }
  }
  if (!kept.empty()) desktop.inform(not_moved_notice(kept), kFeedingCaption);
  if (count > 0) emit_files_eaten(platform, Json{{"count", count}, {"firstName", first_name}});
  return count;
}

}  // namespace tafu
