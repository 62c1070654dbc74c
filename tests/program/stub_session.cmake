# The stub backend's program started without a page: bridge messages on its standard input, one a
# line. It answers platform_info as a desktop without a window, and ends on quit_app, with nothing
# after it answered.
set(input ${WORK_DIR}/stub-session-input.txt)
file(WRITE ${input}
  "{\"command\":\"platform_info\",\"args\":{}}\n"
  "{\"command\":\"get_autostart\",\"args\":{}}\n"
  "{\"command\":\"quit_app\",\"args\":{}}\n"
  "{\"command\":\"platform_info\",\"args\":{}}\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PROGRAM}
  INPUT_FILE ${input}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 20)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0; output:\n${out}${err}")
endif()
set(expected
  "{\"ok\":true,\"value\":{\"session\":\"none\",\"path\":\"none\",\"windowFollows\":false}}\n"
  "{\"ok\":true,\"value\":{\"enabled\":false,\"error\":\"\"}}\n"
  "{\"ok\":true,\"value\":null}\n")
string(CONCAT expected ${expected})
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "answers:\n${out}\nexpected:\n${expected}\nstandard error:\n${err}")
endif()
