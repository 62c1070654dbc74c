#pragma once
// How the web view makes its frames, chosen per machine before its processes start.
#include <webkit2/webkit2.h>

#include <optional>

namespace tafu {

enum class FramePath {
  // A GPU render node: WebKit's own choices, every layer and canvas drawn and composited by the GPU.
  kGpu,
  // No GPU: "GPU" work would run on Mesa's software rasterizer and be copied out every frame, so the
  // page is painted on the processor without compositing, only where it changed (whole_frames.h keeps
  // those frames clean).
  kProcessor,
};

// The path this machine calls for.
FramePath frame_path_for_this_machine();

// Sets what `path` needs in the web view's settings and in its processes' environment (a choice
// already made in the environment stands). Before the web process starts.
void apply_frame_path(FramePath path, WebKitSettings* settings);

}  // namespace tafu
