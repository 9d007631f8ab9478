# Installation in the layouts of Debian and freedesktop.org, and a Debian package of it made
# by CPack. CPack rather than debhelper: the install rules are already CMake's, so the package
# is those files as they are, built by `cmake --build --target package` with no second build
# system to keep in step; dpkg-shlibdeps still works out the dependencies.
include(GNUInstallDirs)

set(VRANDOLK_APP_ID io.github.vrandolk.Vrandolk)
set(VRANDOLK_HOMEPAGE https://github.com/vrandolk/vrandolk)
set(VRANDOLK_MAINTAINER "The Vrandolk developers <vrandolk@users.noreply.github.com>")
set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)

find_program(VRANDOLK_GZIP gzip REQUIRED)

# Compressed as Debian wants its manual pages and changelogs: at the highest level and without
# a time stamp, so that the same source gives the same file.
function(vrandolk_gzip source output)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${packaging_build}/${name}
    COMMAND ${VRANDOLK_GZIP} -9nf ${packaging_build}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
endfunction()

# The manual page, section 6 (games and amusements) as Debian files a music toy, with the
# version of this build.
configure_file(${packaging_source}/vrandolk.6.in ${packaging_build}/source/vrandolk.6 @ONLY)
vrandolk_gzip(${packaging_build}/source/vrandolk.6 ${packaging_build}/vrandolk.6.gz)
# A native package's changelog is changelog.gz (lintian: wrong-name-for-changelog-of-native-
# package for changelog.Debian.gz); the version has no Debian revision.
vrandolk_gzip(${packaging_source}/changelog ${packaging_build}/changelog.gz)
# Documentation over 4 kB is compressed, as dh_compress would.
vrandolk_gzip(${PROJECT_SOURCE_DIR}/README.md ${packaging_build}/README.md.gz)

# The icon, drawn with the program's own raster and font and written by its PNG writer.
add_executable(vrandolk_make_icons tools/make_icons.cpp)
target_link_libraries(vrandolk_make_icons PRIVATE vrandolk_headless)
set(VRANDOLK_ICON_SIZES 16 32 48 64 128 256)
set(icon_files ${packaging_build}/icons/scalable.svg)
foreach(size IN LISTS VRANDOLK_ICON_SIZES)
  list(APPEND icon_files ${packaging_build}/icons/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_build}/icons
  COMMAND vrandolk_make_icons ${packaging_build}/icons
  DEPENDS vrandolk_make_icons
  COMMENT "Drawing the icons")

add_custom_target(vrandolk_install_files ALL
  DEPENDS ${packaging_build}/vrandolk.6.gz ${packaging_build}/changelog.gz
          ${packaging_build}/README.md.gz ${icon_files})

install(TARGETS vrandolk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vrandolk-window RUNTIME DESTINATION ${VRANDOLK_WINDOW_DIR})
# A stripped install (the package's) also loses the compiler's notes, as dh_strip does
# (lintian: binary-has-unneeded-section).
foreach(installed IN ITEMS "${CMAKE_INSTALL_BINDIR}/vrandolk"
                           "${VRANDOLK_WINDOW_DIR}/vrandolk-window")
  if(NOT IS_ABSOLUTE "${installed}")
    set(installed "\${CMAKE_INSTALL_PREFIX}/${installed}")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ")
endforeach()
install(FILES ${packaging_build}/vrandolk.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size IN LISTS VRANDOLK_ICON_SIZES)
  install(FILES ${packaging_build}/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${VRANDOLK_APP_ID}.png)
endforeach()
install(FILES ${packaging_build}/icons/scalable.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VRANDOLK_APP_ID}.svg)
install(FILES ${packaging_source}/${VRANDOLK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The seated user's access to the PC speaker; lib/udev/rules.d under the prefix is where Debian's
# udev reads a package's rules (/usr/lib with /usr merged).
install(FILES ${packaging_source}/70-vrandolk-pc-speaker.rules DESTINATION lib/udev/rules.d)
# The songs that come with the program, where Debian keeps a game's files.
file(GLOB demo_songs ${PROJECT_SOURCE_DIR}/data/songs/*.raw)
install(FILES ${demo_songs} DESTINATION ${CMAKE_INSTALL_DATADIR}/games/vrandolk/songs)
install(FILES ${packaging_source}/copyright ${packaging_build}/README.md.gz
  ${packaging_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop entry and its launcher, made while installing for the prefix of that install.
install(CODE "
  set(VRANDOLK_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VRANDOLK_INSTALL_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
  set(VRANDOLK_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(VRANDOLK_PACKAGING_SOURCE \"${packaging_source}\")
  set(VRANDOLK_PACKAGING_BUILD \"${packaging_build}\")
  set(VRANDOLK_APP_ID ${VRANDOLK_APP_ID})
")
install(SCRIPT ${packaging_source}/install_desktop_entry.cmake)

# The package: vrandolk_VERSION_ARCH.deb, its dependencies from the binary's shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vrandolk)
set(CPACK_PACKAGE_VENDOR "The Vrandolk developers")
set(CPACK_PACKAGE_CONTACT "${VRANDOLK_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
file(READ ${packaging_source}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not games, though the manual page is in section 6: lintian takes that section to mean files
# in /usr/games (package-section-games-but-contains-no-game), and the program stays in bin.
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VRANDOLK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when an audio file is written and a compressed MusicXML score read, so not among the
# linked libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsndfile1, libzip4")
# --announce speaks through speech-dispatcher, --midi-in and --list-midi through RtMidi, each
# library loaded when asked; nothing else needs them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "speech-dispatcher, librtmidi6")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# lintian: unstripped-binary-or-object.
set(CPACK_STRIP_FILES ON)
# Installed through DESTDIR with the real prefix, so that the desktop entry names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The directories of the package are 0755 whatever the umask of the machine that builds it
# (lintian: non-standard-dir-perm).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
