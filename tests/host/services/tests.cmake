# Native services: algorithms against fakes (unit), the real parts against real local servers.
list(APPEND TAFU_UNIT_TEST_SOURCES
  services/autostart_test.cpp
  services/caldav_fetch_test.cpp
  services/file_feeding_test.cpp
  services/http_relay_test.cpp
  services/minisign_test.cpp
  services/native_services_test.cpp
  services/process_runner_test.cpp
  services/self_update_test.cpp
  services/text_test.cpp
)

# The real parts against real local servers (the scripted server, radicale, the minisign tool) and
# the real trash folder: a separate binary, label "services", run by scripts/test.
add_executable(tafu_services_server_tests
  services/caldav_server_test.cpp
  services/relay_server_test.cpp
  services/self_update_server_test.cpp
  services/trash_test.cpp
)
target_include_directories(tafu_services_server_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(tafu_services_server_tests PRIVATE
  TAFU_SERVICES_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/services")
target_link_libraries(tafu_services_server_tests PRIVATE tafu_linux GTest::gtest GTest::gtest_main)
gtest_discover_tests(tafu_services_server_tests
  PROPERTIES TIMEOUT 120 LABELS services
  ENVIRONMENT "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/services-home/share")

# The benchmark helper behind bench/services-*.mjs (prints figures; not a test).
add_executable(tafu_services_bench ${PROJECT_SOURCE_DIR}/bench/services_bench.cpp)
target_include_directories(tafu_services_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/services)
target_compile_definitions(tafu_services_bench PRIVATE TAFU_SERVICES_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/services")
target_link_libraries(tafu_services_bench PRIVATE tafu_core)
