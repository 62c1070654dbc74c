#include "platform/linux/web_view.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "app_identity.h"
#include "bridge/envelope.h"
#include "child_environment.h"
#include "page_files.h"
#include "platform/linux/bridge_script.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/program_prefix.h"

namespace tafu {

namespace {

// Whether the machine has a GPU the web process could draw with: a DRM render node.
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

// Without a GPU the web process's "GPU" painting of layers and canvases runs on Mesa's software
// rasterizer; Skia painting on the processor instead costs no more and holds about 20 MiB less
// (bench/overlay-cost.mjs). A choice already made in the environment stands.
void paint_on_the_processor_without_a_gpu() {
  if (!has_render_node()) set_for_page_processes("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
}

// Without a GPU an accelerated 2D canvas is drawn through Mesa's software rasterizer, whose textures
// lie in the page process's own memory; there they piled up as the fitted canvas changed size with
// the pet's paint box, about 20 MiB a minute while effects play (bench/memory-soak.mjs). A canvas
// drawn on the processor gives its buffer back at each resize.
void draw_canvases_on_the_processor_without_a_gpu(WebKitSettings* settings) {
  if (!has_render_node()) webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
}

// The page process's extensions ship in <prefix>/lib/tafu-pet/web-extensions. Without them the page
// runs the same, only holding more memory.
void load_page_process_extensions(WebKitWebContext* context) {
  std::filesystem::path prefix = program_prefix();
  if (prefix.empty()) return;
  std::filesystem::path dir = prefix / "lib" / kPackageName / "web-extensions";
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) webkit_web_context_set_web_extensions_directory(context, dir.c_str());
}

void serve_page_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_own_origin(uri)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // An unknown path gets a fixed document of ours: the web view's own error page would show under
  // the app's origin with no policy.
  auto found = serve_page_file(webkit_uri_scheme_request_get_path(request));
  ServedFile file = found ? std::move(*found) : not_found_page();
  gsize size = file.body.size();
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(file.body.data(), size), size, g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  if (found)
    webkit_uri_scheme_response_set_status(response, 200, "OK");
  else
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response, file.content_type.c_str());
  // fetch() sees no content type without the header itself.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file.content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (file.content_type.starts_with("text/html"))
    soup_message_headers_append(headers, "Content-Security-Policy", kPagePolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void open_in_browser(const char* uri) {
  if (!uri || !(g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://"))) return;
  // The browser gets the user's environment, not the settings made for the web view's processes.
  GAppLaunchContext* launch = g_app_launch_context_new();
  for (const auto& name : page_process_settings()) g_app_launch_context_unsetenv(launch, name.c_str());
  g_app_info_launch_default_for_uri(uri, launch, nullptr);
  g_object_unref(launch);
}

// Only the app's own pages load in the view; outside links go to the user's browser.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_own_origin(uri) || g_strcmp0(uri, "about:blank") == 0)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    open_in_browser(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Microphone (and the device list it needs) for the app's own page only; nothing else.
gboolean permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  bool media = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) &&
               webkit_user_media_permission_is_for_audio_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) &&
               !webkit_user_media_permission_is_for_video_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
  bool devices = WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request);
  if ((media || devices) && is_own_origin(webkit_web_view_get_uri(view)))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* platform = static_cast<LinuxPlatform*>(data);
  if (event == WEBKIT_LOAD_STARTED) platform->set_page_ready(false);
  if (event == WEBKIT_LOAD_COMMITTED) platform->set_page_ready(true);
  // A new document lays out in the whole window: the former one's paint area is not its own.
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) platform->set_paint_area(std::nullopt);
}

// The page's process ended unasked: load the page again, unless it keeps ending.
void web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* platform = static_cast<LinuxPlatform*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "over its memory limit" : "crashed";
  platform->set_page_ready(false);
  // Nothing is drawn until the page is back: every click goes to the windows beneath.
  platform->set_click_through(true);
  if (!platform->page_restarts().allow()) {
    std::fprintf(stderr, "Tafu pet: the page's process %s again, too often to load it again; start the pet anew\n",
                 why);
    return;
  }
  std::fprintf(stderr, "Tafu pet: the page's process %s; loading the page again\n", why);
  webkit_web_view_load_uri(view, kStartPage);
}

gboolean bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* platform = static_cast<LinuxPlatform*>(data);
  // Answer only the app's page itself, and only string messages.
  if (!is_app_page(webkit_web_view_get_uri(platform->web_view())) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "bridge refused");
    return TRUE;
  }
  // As a JSON literal: the plain conversion to UTF-8 ends the text at a lone surrogate or a NUL.
  char* literal = jsc_value_to_json(value, 0);
  std::optional<std::string> text = literal ? message_from_json_literal(literal) : std::nullopt;
  g_free(literal);
  platform->handle_bridge_message(text ? *text : std::string(), reply, jsc_value_get_context(value));
  return TRUE;
}

}  // namespace

bool is_own_origin(const char* uri) {
  static const std::string prefix = std::string(kPageOrigin) + "/";
  return uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

bool is_app_page(const char* uri) {
  if (!is_own_origin(uri)) return false;
  std::string_view path(uri + std::strlen(kPageOrigin));
  path = path.substr(0, path.find_first_of("?#"));
  return path == "/" || path == "/index.html";
}

std::string profile_directory() {
  char* dir = g_build_filename(g_get_user_data_dir(), kAppId, nullptr);
  std::string out = dir;
  g_free(dir);
  return out;
}

WebKitWebView* create_web_view(LinuxPlatform& platform) {
  paint_on_the_processor_without_a_gpu();  // before the web process starts
  std::string profile = profile_directory();
  char* cache = g_build_filename(g_get_user_cache_dir(), kAppId, nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", profile.c_str(), "base-cache-directory", cache, nullptr);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  load_page_process_extensions(context);
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_page_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const char* own_pages[] = {"tafu://app/index.html", "tafu://app/", nullptr};
  WebKitUserScript* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_pages, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandlerName, nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tafuBridge", G_CALLBACK(bridge_message), &platform);

  // The pet speaks and plays sounds without waiting for a click.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-webaudio", TRUE, "media-playback-requires-user-gesture", FALSE, "enable-media-stream", TRUE,
      "enable-developer-extras", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "javascript-can-open-windows-automatically", FALSE, nullptr);
  draw_canvases_on_the_processor_without_a_gpu(settings);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "website-policies", policies, "settings", settings, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);

  GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(permission_request), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), &platform);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated), &platform);
  // The page draws its own context menu.
  g_signal_connect(view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  return view;
}

}  // namespace tafu
