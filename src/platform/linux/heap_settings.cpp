#include "platform/linux/heap_settings.h"

#include <string>

#include "child_environment.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tafu {

namespace {

// Blocks from 32 KiB up get a mapping of their own (glibc starts at 128 KiB): 128 KiB left the pet
// asleep 1 % over the bare overlay, 32 KiB brought it level, at no measurable processor cost.
constexpr int kMapThresholdBytes = 32 * 1024;
constexpr int kArenas = 2;

}  // namespace

// glibc raises its mapping threshold to the size of each large block freed (up to 32 MiB), so that
// later blocks of that size come from the heap. The web view's layer textures are such blocks, of a
// new size at every change of the paint area; freed inside the heap they stayed resident, about
// 10 MiB of the pet at rest (bench/overlay-cost.mjs). A fixed threshold keeps them in mappings of
// their own, given back when freed. Two arenas instead of eight per core keep the free blocks of the
// web process's sixty threads from holding pages in arenas of their own.
void return_freed_memory_to_the_system() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
  mallopt(M_ARENA_MAX, kArenas);
#endif
  // The web view's processes read the same settings from their environment when they start.
  set_for_page_processes("MALLOC_MMAP_THRESHOLD_", std::to_string(kMapThresholdBytes).c_str());
  set_for_page_processes("MALLOC_ARENA_MAX", std::to_string(kArenas).c_str());
}

}  // namespace tafu
