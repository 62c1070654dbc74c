# The tray: its menu and handler in tafu_core; the indicator backend and the icon in tafu_linux.
target_sources(tafu_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tray_menu.cpp)

pkg_check_modules(TRAY_INDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
target_sources(tafu_linux PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/linux/tray_indicator.cpp)
target_link_libraries(tafu_linux PUBLIC PkgConfig::TRAY_INDICATOR)

# The program's icon, found at run time in share/tafu-pet/icons beside the program's bin folder:
# the build tree mirrors the installed layout (build/src/tafu-pet finds build/share/...).
configure_file(${CMAKE_CURRENT_LIST_DIR}/tafu-pet.svg ${CMAKE_BINARY_DIR}/share/tafu-pet/icons/tafu-pet.svg COPYONLY)
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tafu-pet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/tafu-pet/icons)
