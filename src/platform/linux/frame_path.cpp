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
  // Layers painted by Skia on the processor cost no more than on the software rasterizer and hold
  // about 20 MiB less (bench/overlay-cost.mjs).
  set_for_page_processes("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
  // The pet's canvas likewise: drawn on the rasterizer it was drawn, then read back, every frame.
  set_feature(settings, "CanvasUsesAcceleratedDrawing", false);
  // What is left, compositing the layers, covers a pet-sized frame: the rasterizer's worker threads
  // cost more to wake and join than they save.
  set_for_page_processes("LP_NUM_THREADS", "0");
}

}  // namespace tafu
