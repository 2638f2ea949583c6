# What `cmake --install` puts where: the two programs, the desktop entry,
# the icon, the AppStream metadata, the manual pages and, when the build is
# told where one lies, the default database.
set(ZORBALIN_RELEASE_DATE 2026-12-25)
set(ZORBALIN_DEFAULT_DATABASE "" CACHE PATH
  "A database directory to install as share/zorbalin/ZORDATA (empty: none)")
set(ZORBALIN_INSTALLED_DATABASE ${CMAKE_INSTALL_FULL_DATADIR}/zorbalin/ZORDATA)
set(ZORBALIN_APP_ID org.zorbalin.Zorbalin)
set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(gen ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS zorbalin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zorbalin)
  install(TARGETS zorbalin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${pkg}/${ZORBALIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${pkg}/${ZORBALIN_APP_ID}.metainfo.xml.in ${gen}/${ZORBALIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${gen}/${ZORBALIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${pkg}/icons/hicolor/${size}x${size}/${ZORBALIN_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${pkg}/icons/${ZORBALIN_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages, compressed as Debian installs them (-n: no time stamp, so
# the package is the same on every build).
set(man_pages)
foreach(page zorbalin zorbalin-cli)
  configure_file(${pkg}/man/${page}.1.in ${gen}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${gen}/${page}.1.gz
    COMMAND gzip -9nfk ${gen}/${page}.1
    DEPENDS ${gen}/${page}.1
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND man_pages ${gen}/${page}.1.gz)
endforeach()
add_custom_target(zorbalin_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(ZORBALIN_DEFAULT_DATABASE)
  # Checked when installing: the database is usually built after configuring.
  install(CODE "
    if(NOT EXISTS \"${ZORBALIN_DEFAULT_DATABASE}/FONTLIST.IDX\")
      message(FATAL_ERROR \"ZORBALIN_DEFAULT_DATABASE=${ZORBALIN_DEFAULT_DATABASE} holds no FONTLIST.IDX\")
    endif()")
  # Without the lock and the generator's log of the machine that built it.
  install(DIRECTORY ${ZORBALIN_DEFAULT_DATABASE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbalin/ZORDATA
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    PATTERN ".lock" EXCLUDE
    PATTERN "info.txt" EXCLUDE)
endif()

# The installed tree checked as a user gets it: into a scratch prefix, then
# the files, the manual pages against the programs' own help, and the
# desktop entry and metadata through their validators.
if(ZORBALIN_BUILD_TESTS)
  set(check_prefix ${CMAKE_BINARY_DIR}/install-check)
  set(check ${CMAKE_COMMAND} -E env BINDIR=${CMAKE_INSTALL_BINDIR} DATADIR=${CMAKE_INSTALL_DATADIR}
    MANDIR=${CMAKE_INSTALL_MANDIR} bash ${pkg}/check-install.sh)
  add_test(NAME install.tree COMMAND ${check} install ${CMAKE_BINARY_DIR} ${check_prefix})
  set_tests_properties(install.tree PROPERTIES FIXTURES_SETUP installed_tree)
  foreach(step files manual desktop metainfo)
    add_test(NAME install.${step} COMMAND ${check} ${step} ${CMAKE_BINARY_DIR} ${check_prefix})
    set_tests_properties(install.${step} PROPERTIES FIXTURES_REQUIRED installed_tree SKIP_RETURN_CODE 77)
  endforeach()
endif()
