#include "platform/linux/frame_path.h"

#include <filesystem>

#include "child_environment.h"

namespace tafu {

namespace {

// Whether the machine has a GPU the web process could draw with: a DRM render node.
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

void set_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); i++) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0)
      webkit_settings_set_feature_enabled(settings, feature, enabled);
  }
  webkit_feature_list_unref(features);
}

}  // namespace

FramePath frame_path_for_this_machine() { return has_render_node() ? FramePath::kGpu : FramePath::kProcessor; }

void apply_frame_path(FramePath path, WebKitSettings* settings) {
  if (path == FramePath::kGpu) return;
  // Without compositing the page's layers are painted straight into one picture, and only where
  // something changed: no layer is composited on the software rasterizer and copied out each frame.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The pet's canvas likewise: drawn on the rasterizer it would be read back every frame.
  set_feature(settings, "CanvasUsesAcceleratedDrawing", false);
  // Whatever still asks for the GPU paints with Skia on the processor (as cheap, about 20 MiB less),
  // and what is left to the rasterizer runs on one thread: for frames the size of a pet its worker
  // threads cost more to wake and join than they save.
  set_for_page_processes("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
  set_for_page_processes("LP_NUM_THREADS", "0");
}

}  // namespace tafu
