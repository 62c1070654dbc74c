#pragma once
// The web view's frames on the processor path, kept whole. Without compositing, WebKit keeps the
// page's picture in a backing store of the host's and copies each update the page sends into it; its
// Skia build blends the update over what the store held instead of replacing it, so whatever the
// page stopped drawing (a bubble gone, the pet a step further, a shadow) would stay on the screen.
// Here each update is taken out of the store the moment WebKit announces it, into a picture of our
// own, and the store is cleared behind it: the next update then lands on nothing, and blending it
// is copying it. The view draws that picture.
#include <webkit2/webkit2.h>

namespace tafu {

// Keeps `view`'s frames whole from now on; for a view that never composites (hardware acceleration
// policy NEVER). Lives as long as the view.
void keep_frames_whole(WebKitWebView* view);

}  // namespace tafu
