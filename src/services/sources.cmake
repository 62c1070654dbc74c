# Native services: the algorithms and libcurl transport in tafu_core, the GTK/GIO desktop parts in
# tafu_linux.
pkg_check_modules(SERVICES_LIBS REQUIRED IMPORTED_TARGET libcurl libsodium libpcre2-8)

target_sources(tafu_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/caldav_fetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curl_transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_feeding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_relay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/minisign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
)
target_link_libraries(tafu_core PUBLIC PkgConfig::SERVICES_LIBS)

target_sources(tafu_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../platform/linux/services/gtk_feeding_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/linux/services/linux_services.cpp
)
