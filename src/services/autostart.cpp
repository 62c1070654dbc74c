/*
 * Turns the autostart entry on or off and reports the outcome as a record for the page. After a
 * failed removal or write, the state is read again instead of assumed.
 */
#include "services/autostart.h"

#include <system_error>

namespace tafu {

namespace {

Json record(bool enabled, std::string error = "") { return Json{{"enabled", enabled}, {"error", std::move(error)}}; }

std::string reason(int error) { return std::generic_category().message(error); }

}  // namespace

Json read_autostart(const AutostartPlace& place) {
  // An unknown folder simply reads as off; only an attempt to write reports it as an error.
  if (place.folder.empty()) return record(false);
  return record(autostart_entry_present(place));
}

Json write_autostart(const AutostartPlace& place, bool enabled) {
  if (place.folder.empty()) return record(false, "找不到主目录，没法设置开机自启动。");

  if (!enabled) {
    if (int error = remove_autostart_entry(place))
      return record(autostart_entry_present(place),
                    "没能删除自启动文件夹 " + place.folder + " 里的启动项（" + reason(error) + "）。");
    return record(false);
  }

  // Checked before anything is stored. The unsigned cast matters: where char is signed, the UTF-8
  // bytes of a Chinese path are negative and would count as control characters.
  for (char c : place.executable) {
    // A line break or other control character cannot stand in an entry's command line.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return record(autostart_entry_present(place), "程序所在的路径含有控制字符，没法写进开机启动项。");
  }
  if (int error = store_autostart_entry(place))
    return record(autostart_entry_present(place), "没能在自启动文件夹 " + place.folder + " 里写入启动项（" +
                                                      reason(error) + "），开机自启动保持关闭。");
  return record(true);
}

}  // namespace tafu
