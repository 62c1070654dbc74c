#include "build_settings.h"
#include "services/services.h"
#include "services/text.h"

namespace tafu {

Json http_failure_record() { return Json{{"ok", false}, {"status", 0}, {"text", ""}, {"error", "http_err"}}; }

Json caldav_connect_failure_record() {
  return Json{{"ics", ""}, {"error", "无法连接 " + host_of(kFeishuCaldavBase)}, {"found", false}};
}

std::string self_update_failure_text() {
  return "下载或启动更新包失败，请访问 " + host_of(kProductSiteUrl) + " 手动下载～";
}

}  // namespace tafu
