# The tray: its menu and handler in tafu_core; the indicator backend and the icon in tafu_linux.
target_sources(tafu_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tray_menu.cpp)
