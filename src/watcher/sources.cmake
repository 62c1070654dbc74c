# The desktop watcher: platform-neutral cycles and threads in tafu_core; the X11 probes in tafu_linux.
target_sources(tafu_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/desktop_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watcher_cycles.cpp
)

pkg_check_modules(WATCHER_X11 REQUIRED IMPORTED_TARGET x11 xi xres)
target_sources(tafu_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform/linux/x11_desktop.cpp)
target_link_libraries(tafu_linux PUBLIC PkgConfig::WATCHER_X11)
