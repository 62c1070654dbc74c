#include <regex>

#include "build_settings.h"
#include "services/services.h"

namespace tafu {

namespace {
// The host name of an absolute address ("https://caldav.feishu.cn/x" -> "caldav.feishu.cn").
std::string host_of(const std::string& url) {
  static const std::regex re(R"(^[A-Za-z][A-Za-z0-9+.-]*://(?:[^@/?#]*@)?(\[[^\]]*\]|[^:/?#]*))");
  std::smatch m;
  return std::regex_search(url, m, re) ? m[1].str() : url;
}
}  // namespace

Json http_failure_record() {
  return Json{{"ok", false}, {"status", 0}, {"text", ""}, {"error", "http_err"}};
}

Json caldav_connect_failure_record() {
  return Json{{"ics", ""}, {"error", "无法连接 " + host_of(kFeishuCaldavBase)}};
}

std::string self_update_failure_text() {
  return "下载或启动更新包失败，请访问 " + host_of(kProductSiteUrl) + " 手动下载～";
}

}  // namespace tafu
