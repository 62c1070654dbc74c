# Desktop watcher, tray and screen switching: their platform-neutral logic against fakes.
list(APPEND TAFU_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/desktop_watcher_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watcher_cycles_test.cpp
)
list(APPEND TAFU_UNIT_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tray_menu_test.cpp)
if(UNIX)
  # Which X key symbols count as typing: a header of the X11 backend, tested without a display.
  list(APPEND TAFU_UNIT_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11_keys_test.cpp)
endif()
