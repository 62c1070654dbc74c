# Native services: algorithms against fakes (unit), the real parts against real local servers.
list(APPEND TAFU_UNIT_TEST_SOURCES
  services/caldav_fetch_test.cpp
  services/file_feeding_test.cpp
  services/http_relay_test.cpp
  services/minisign_test.cpp
  services/native_services_test.cpp
  services/process_runner_test.cpp
  services/self_update_test.cpp
  services/text_test.cpp
)
