# Installs BUILD_DIR into a throwaway root under /usr and checks that exactly the files a desktop
# program needs land there, and nothing else (the test host is never installed).
set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${root})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed (${status}): ${err}")
endif()
file(GLOB_RECURSE found RELATIVE ${root} ${root}/*)
list(SORT found)
set(expected
  usr/bin/tafu-pet
  usr/lib/tafu-pet/web-extensions/libtafu_page_process.so
  usr/share/applications/${DESKTOP_FILE_ID}.desktop
  usr/share/doc/tafu-pet/changelog.gz
  usr/share/doc/tafu-pet/copyright
  usr/share/doc/tafu-pet/licenses/ical.js.LICENSE
  usr/share/doc/tafu-pet/licenses/lucide.LICENSE)
foreach(size 128 16 24 256 32 48 64)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/tafu-pet.png)
endforeach()
list(APPEND expected
  usr/share/icons/hicolor/scalable/apps/tafu-pet.svg
  usr/share/man/man1/tafu-pet.1.gz
  usr/share/metainfo/${DESKTOP_FILE_ID}.metainfo.xml
  usr/share/tafu-pet/icons/tafu-pet.svg)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "installed files:\n  ${found}\nexpected:\n  ${expected}")
endif()
# The installed program runs from there.
execute_process(COMMAND ${root}/usr/bin/tafu-pet --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^tafu-pet ")
  message(FATAL_ERROR "the installed program does not run (${status}): ${out}")
endif()
file(REMOVE_RECURSE ${root})
