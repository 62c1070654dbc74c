# The desktop watcher: platform-neutral cycles and threads in tafu_core; the X11 probes in tafu_linux.
target_sources(tafu_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/desktop_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watcher_cycles.cpp
)
