# The backend contract is checked by the compiler: the fixture backend with all its hooks compiles,
# and without any one of them the build stops with the message that names it. Each case compiles the
# fixture alone (syntax only), as a backend's own build would.
set(contract_fixture ${CMAKE_CURRENT_SOURCE_DIR}/backend_contract/fixture_backend.cpp)
set(contract_compile ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}/src
    -I${CMAKE_BINARY_DIR}/generated ${contract_fixture})
add_test(NAME BackendContract.AFixtureWithEveryHookBuilds COMMAND ${contract_compile})
set_tests_properties(BackendContract.AFixtureWithEveryHookBuilds PROPERTIES LABELS unit)
# hook left out | what the failed build must say
set(contract_cases
  "START|lacks a window hook"
  "CREATE_WINDOW|lacks a window hook"
  "RUN|lacks a window hook"
  "SECRET_STORE|lacks its SecretStore"
  "SINGLE_INSTANCE|lacks its SingleInstance"
  "SERVICES|lacks a services hook"
  "FEEDING_DESKTOP|lacks make_feeding_desktop"
  "TRAY|lacks create_tray_icon"
  "NOTIFIER|lacks make_notifier"
  "PROBES|lacks desktop_probes"
  "COMMAND_LINE|lacks toolkit_option_span"
  "TEST_CONTROL|lacks a test-control hook"
)
foreach(contract_case IN LISTS contract_cases)
  string(REPLACE "|" ";" contract_case "${contract_case}")
  list(GET contract_case 0 hook)
  list(GET contract_case 1 message)
  set(name BackendContract.WithoutHook_${hook}_TheBuildFailsNamingIt)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} "-DCOMPILE=${contract_compile};-DFIXTURE_LACKS_${hook}" "-DMESSAGE=${message}" -P
                   ${CMAKE_CURRENT_SOURCE_DIR}/backend_contract/expect_failure.cmake)
  set_tests_properties(${name} PROPERTIES LABELS unit)
endforeach()
