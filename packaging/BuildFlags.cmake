# Compiler and linker flags as Debian builds its packages: dpkg-buildflags' hardening (stack
# protector, fortify, relro and bindnow), and the build's own folders mapped out of the binaries so
# that two builds of one tree in different folders give the same program.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  set(hardening_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses optimisation and debug information; the folders are mapped below.
    list(FILTER flags EXCLUDE REGEX "^(-g|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
    set(${kind}_hardening ${flags})
  endforeach()
  # Fortify needs the optimiser: not in Debug builds.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${CPPFLAGS_hardening}>" ${CXXFLAGS_hardening})
  add_link_options(${LDFLAGS_hardening})
endif()
# The last map that matches wins: the build folder before the source folder it may lie in.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# Installed binaries lose the compiler's version notes (.comment), as Debian's own strip does.
find_program(TAFU_PLAIN_STRIP strip)
if(TAFU_PLAIN_STRIP)
  set(CMAKE_STRIP ${CMAKE_CURRENT_LIST_DIR}/strip-binary.sh)
endif()
