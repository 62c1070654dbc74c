#pragma once

namespace tafu {

// Keeps freed memory of the host and of the web view's processes from staying resident. Call first
// thing at start: the web view's processes read it when they start.
void return_freed_memory_to_the_system();

}  // namespace tafu
