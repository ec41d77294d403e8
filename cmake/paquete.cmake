# The Debian package, made from the install rules: `cpack -G DEB` in the build tree.
# Included before the folders: the directory permissions apply to the install rules that follow.

# Who makes Orvesta and where it lives on the web: the package, its metadata and its copyright
# file name them.
set(ORVESTA_MANTENEDOR "Kavrel <orvesta@kavrel.com>" CACHE STRING "Maintainer of the package")
set(ORVESTA_WEB "https://kavrel.com/orvesta" CACHE STRING "The product's web site")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvesta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kavrel)
set(CPACK_PACKAGE_CONTACT "${ORVESTA_MANTENEDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal organizer for the desktop")
# Lines of the control file's description, as they will show.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Orvesta keeps the day in one place: the agenda with a countdown to the next"
  "event, pending tasks, reminders and quick notes, in a window and in the"
  "panel's tray."
  ""
  "It shows the events of the desktop's calendars, captures text from any"
  "application (Ctrl+Alt+N, the selection, orvesta:// links), sends the day's"
  "reminders as desktop notifications, chats with an AI provider and makes"
  "one-page PDFs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Staged under DESTDIR, so that the install rules leave the schemas to the system's trigger.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVESTA_WEB}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The calendar server and a Secret Service for the AI keys: Orvesta works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "evolution-data-server, gnome-keyring | keepassxc | org.freedesktop.secrets")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# What the desktop and the software centres read must pass their own validators. Added once
# the whole project is read, after include(CTest).
function(orvesta_valida_metadatos)
  if(NOT BUILD_TESTING)
    return()
  endif()
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  find_program(APPSTREAMCLI appstreamcli REQUIRED)
  add_test(NAME paquete_escritorio
           COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/com.kavrel.Orvesta.desktop)
  add_test(NAME paquete_metainfo
           COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --explain
                   ${PROJECT_BINARY_DIR}/data/com.kavrel.Orvesta.metainfo.xml)
  set_tests_properties(paquete_escritorio paquete_metainfo PROPERTIES LABELS paquete)
endfunction()
cmake_language(DEFER CALL orvesta_valida_metadatos)
