# Builds the Debian package with CPack into WORK_DIR and checks what a user
# gets: the Debian file name, every installed file at its place, an executable
# program, dependencies both derived from the libraries and named by hand, a
# change log whose latest entry is this version, and an application that the
# software centre can show with its entry and icon.

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB --config ${CONFIG} -B ${WORK_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb ${WORK_DIR}/${PACKAGE_NAME}_${VERSION}_${arch}.deb)
file(GLOB debs ${WORK_DIR}/*.deb)
if(NOT debs STREQUAL deb)
  message(FATAL_ERROR "Expected ${deb} alone, cpack made: ${debs}")
endif()

execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
set(expected
  /usr/bin/zentrovar
  /usr/${LATE_DIR}/zentrovar-late.so
  /usr/share/applications/${APP_ID}.desktop
  /usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
  /usr/share/metainfo/${APP_ID}.metainfo.xml
  /usr/share/man/man1/zentrovar.1.gz
  /usr/share/doc/zentrovar/copyright
  /usr/share/doc/zentrovar/changelog.Debian.gz
  /usr/share/doc/zentrovar/README.md.gz
  /usr/share/doc/zentrovar/guide.md
  /usr/share/doc/zentrovar/design-format.md
  /usr/share/lintian/overrides/zentrovar)
foreach(path IN LISTS expected)
  string(REGEX REPLACE "[.+]" "\\\\\\0" pattern "${path}")
  if(NOT listing MATCHES "(^|\n)([-a-z]+) [^\n]* \\.${pattern}\n")
    message(FATAL_ERROR "${path} is not in the package:\n${listing}")
  endif()
  set(mode ${CMAKE_MATCH_2})
  if(path MATCHES "/bin/" AND NOT mode STREQUAL "-rwxr-xr-x")
    message(FATAL_ERROR "${path} has the mode ${mode}")
  endif()
endforeach()

# dpkg-shlibdeps missing makes CPack drop the libraries without a word.
execute_process(COMMAND ${DPKG_DEB} -f ${deb} Depends OUTPUT_VARIABLE depends
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Qt Charts and GLPK only zentrovar-late.so links, so they show that it was scanned.
foreach(name libc6 libqt6widgets6 libqt6printsupport6 libqt6charts6 libglpk40 libqt6sql6
             libqt6sql6-sqlite libqt6sql6-psql libpq5 qt6-qpa-plugins fonts-dejavu-core)
  if(NOT ", ${depends}," MATCHES ", ${name}[ ,]")
    message(FATAL_ERROR "The package does not depend on ${name}: ${depends}")
  endif()
endforeach()

set(root ${WORK_DIR}/root)
execute_process(COMMAND ${DPKG_DEB} -x ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)

# A new version without its entry in changelog.Debian would ship the old
# entry as the latest.
execute_process(COMMAND ${GZIP} -dc ${root}/usr/share/doc/${PACKAGE_NAME}/changelog.Debian.gz
  OUTPUT_FILE ${WORK_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${WORK_DIR}/changelog -S Version
  OUTPUT_VARIABLE logged OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT logged STREQUAL VERSION)
  message(FATAL_ERROR "The latest entry of changelog.Debian is ${logged}, the package ${VERSION}")
endif()

# The menu entry starts a program and shows an icon of the package.
set(entry ${root}/usr/share/applications/${APP_ID}.desktop)
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
foreach(path IN ITEMS /usr/bin/${exec} /usr/share/icons/hicolor/scalable/apps/${icon}.svg)
  if(NOT EXISTS ${root}${path} OR IS_DIRECTORY ${root}${path})
    message(FATAL_ERROR "${entry} names ${path}, which is not in the package")
  endif()
endforeach()

# validate-tree checks the metainfo file against the entry it launches.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --no-color ${root}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree fails on the package:\n${output}")
endif()
