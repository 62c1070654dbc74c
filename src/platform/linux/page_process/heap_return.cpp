// Loaded by WebKitGTK into the page's web process, where the host cannot reach the allocator.
#include "platform/linux/heap_return.h"

#include <webkit2/webkit-web-extension.h>

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  tafu::return_free_heap_pages_regularly();
}
