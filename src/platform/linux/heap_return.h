#pragma once
// glibc keeps freed heap pages resident until the top of the heap is free, and its threshold for
// giving large blocks mappings of their own rises to the largest block freed. A program whose big
// blocks change size (the software renderer's layer textures at each paint-area change) so keeps
// memory it no longer uses. Handing the free pages back now and then, in the host and in the page's
// web process, keeps the resting pet's memory at what it uses; it touches no block in use, and
// unlike a fixed threshold it changes nothing about how blocks are placed.
#include <glib.h>
#include <malloc.h>

namespace tafu {

inline constexpr unsigned kHeapReturnSeconds = 10;

// Starts handing free heap pages back every kHeapReturnSeconds on the default main loop; the
// returned source id stops it.
inline guint return_free_heap_pages_regularly() {
  return g_timeout_add_seconds(
      kHeapReturnSeconds,
      +[](gpointer) -> gboolean {
        malloc_trim(0);
        return G_SOURCE_CONTINUE;
      },
      nullptr);
}

}  // namespace tafu
