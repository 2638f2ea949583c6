# Where an installation puts its files (GNUInstallDirs), and the small
# library that tells the programs where their installed database lies. The
# data folder is compiled in relative to bin/, so a moved prefix still works.
include(GNUInstallDirs)
file(RELATIVE_PATH ZORBALIN_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})
if(ZORBALIN_BIN_TO_DATA STREQUAL "")
  set(ZORBALIN_BIN_TO_DATA ".")
endif()

add_library(zorbalin_platform_install STATIC ${CMAKE_SOURCE_DIR}/src/platform/install/install_layout.cpp)
target_include_directories(zorbalin_platform_install PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zorbalin_platform_install PUBLIC zorbalin_app)
target_compile_definitions(zorbalin_platform_install PRIVATE ZORBALIN_BIN_TO_DATA="${ZORBALIN_BIN_TO_DATA}")

zorbalin_link(zorbalin_cli_lib zorbalin_platform_install)
if(TARGET zorbalin_gui)
  target_link_libraries(zorbalin_gui PUBLIC zorbalin_platform_install)
endif()
