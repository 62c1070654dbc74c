#pragma once

namespace tafu {

// Keeps freed memory of the host and of the web view's processes from staying resident. Call at
// start, before any thread and before the web view's processes start.
void return_freed_memory_to_the_system();

}  // namespace tafu
