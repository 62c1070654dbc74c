# Runs the compile command COMPILE and passes only when it fails saying MESSAGE.
execute_process(COMMAND ${COMPILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "the fixture built without the hook")
endif()
string(FIND "${out}${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the build failed, but not saying \"${MESSAGE}\":\n${err}")
endif()
