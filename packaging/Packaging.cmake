# The program as a Linux desktop program: its theme icons, AppStream entry, man page and Debian
# documentation, and the Debian package `cpack -G DEB` makes from the install rules.
# The install rules without a component (program, menu entry, icons, copyright) are the per-user
# install's files too (scripts/install); the "system" component holds what only the Debian package
# ships, the "user" component what only the per-user install does: the bundled packages' licence
# texts, which a Debian system keeps in /usr/share/common-licenses.
include(GNUInstallDirs)

# Theme icons: the pet's head as SVG and, for menus that want pixels, PNGs drawn from it.
set(TAFU_ICON_SVG ${PROJECT_SOURCE_DIR}/src/tray/tafu-pet.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(TAFU_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_root ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_pngs)
foreach(size IN LISTS TAFU_ICON_SIZES)
  set(png ${icon_root}/${size}x${size}/apps/tafu-pet.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_root}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TAFU_ICON_SVG}
    DEPENDS ${TAFU_ICON_SVG} VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tafu-icons ALL DEPENDS ${icon_pngs})
install(FILES ${TAFU_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# AppStream, man page, changelog and copyright: gzip -9n keeps the package reproducible. The
# releases, their dates and notes are the changelog's.
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
tafu_changelog_field(0 Version changelog_version)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "the changelog's newest release is ${changelog_version}, the project's ${PROJECT_VERSION}")
endif()
# Where the release publishes the screenshots of packaging/screenshots/ (scripts/screenshots takes them).
set(TAFU_SCREENSHOT_BASE "${PRODUCT_SITE_URL}/screenshots/${PROJECT_VERSION}")
set(TAFU_BUG_TRACKER_URL "${PRODUCT_SITE_URL}/feedback" CACHE STRING "Where users report bugs")
configure_file(${CMAKE_CURRENT_LIST_DIR}/com.harbornine.tafupet.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/com.harbornine.tafupet.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/com.harbornine.tafupet.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT system)
set(gzipped)
foreach(pair "tafu-pet.1|man1" "changelog|doc")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  set(gz ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${CMAKE_CURRENT_LIST_DIR}/${name} ${gz}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${name} VERBATIM)
  list(APPEND gzipped ${gz})
endforeach()
add_custom_target(tafu-docs ALL DEPENDS ${gzipped})
install(FILES ${CMAKE_BINARY_DIR}/packaging/tafu-pet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT system)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tafu-pet
        COMPONENT system)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tafu-pet)
install(DIRECTORY ${TAFU_PAGE_LICENSES}/licenses DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tafu-pet COMPONENT user)

# The Debian package: one package of every component, dependencies computed from the program.
set(CPACK_PACKAGE_NAME tafu-pet)
set(CPACK_PACKAGE_VENDOR "Harbor Nine")
set(CPACK_PACKAGE_CONTACT "Harbor Nine <packages@harbornine.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion pet")
# The synopsis is the summary; CPack indents these lines as the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tafu is a squid-like mascot that lives on top of the desktop in a transparent\nwindow: drag it, pat it, dress it and talk to it. A small work assistant with\nto-dos, reminders, a focus countdown and a calendar agenda comes with it.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PRODUCT_SITE_URL})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The two secrets live in a Secret Service (org.freedesktop.secrets): gnome-keyring, or KDE's wallet
# daemon or KeePassXC, which both serve it too. GNOME Shell shows tray icons only with this extension.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | libkf5wallet-bin | keepassxc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The test host is never shipped, nor the per-user install's licence texts.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/;${CMAKE_BINARY_DIR};${PROJECT_NAME};system;/")
# Every time stamp in the package is SOURCE_DATE_EPOCH, by default the changelog's newest entry.
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackSourceDate.cmake.in ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake)
include(CPack)

# The Linux release artefact: one self-extracting installer of the per-user install, which the
# pet's self-update runs with "/S" (sign it with minisign, trusted comment "version: X.Y.Z").
add_custom_target(tafu-installer
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-installer.sh ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/tafu-pet-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}.run
  DEPENDS tafu-pet tafu-icons VERBATIM)
