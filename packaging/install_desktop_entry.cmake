# Runs while installing (install(SCRIPT) in cmake/Packaging.cmake, which sets the VRANDOLK_
# variables): the launcher and the desktop entry name installed files by absolute paths, so
# they are made for the prefix of this very install. `cmake --install --prefix P` gives an
# entry that starts P's program; the package gets /usr.

function(installed_dir variable dir)
  if(IS_ABSOLUTE "${dir}")
    set(${variable} "${dir}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
installed_dir(bindir "${VRANDOLK_INSTALL_BINDIR}")
installed_dir(libexecdir "${VRANDOLK_INSTALL_LIBEXECDIR}/vrandolk")
installed_dir(datadir "${VRANDOLK_INSTALL_DATADIR}")

set(VRANDOLK_BINARY "${bindir}/vrandolk")
set(launcher "${libexecdir}/vrandolk-launcher")

# The entry's Exec key: a path with a blank or another reserved character is quoted, as the
# freedesktop.org desktop entry format wants; the four that would need escapes inside the
# quotes do not occur in a sane prefix, and are refused rather than half handled.
if("${VRANDOLK_BINARY}${launcher}" MATCHES "[\"`$\\\\]")
  message(FATAL_ERROR "The desktop entry cannot name a launcher at ${launcher}: "
                      "choose a prefix without \", `, $ or \\.")
endif()
string(REPLACE "%" "%%" VRANDOLK_EXEC "${launcher}")
if(NOT VRANDOLK_EXEC MATCHES "^[A-Za-z0-9/._+%-]+$")
  set(VRANDOLK_EXEC "\"${VRANDOLK_EXEC}\"")
endif()

set(made "${VRANDOLK_PACKAGING_BUILD}/installed")
configure_file("${VRANDOLK_PACKAGING_SOURCE}/vrandolk-launcher.in" "${made}/vrandolk-launcher"
               @ONLY)
configure_file("${VRANDOLK_PACKAGING_SOURCE}/${VRANDOLK_APP_ID}.desktop.in"
               "${made}/${VRANDOLK_APP_ID}.desktop" @ONLY)
file(INSTALL DESTINATION "${libexecdir}" TYPE PROGRAM FILES "${made}/vrandolk-launcher")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${made}/${VRANDOLK_APP_ID}.desktop")
