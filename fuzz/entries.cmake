# The fuzz entry functions as one library, linked by the libFuzzer targets
# and by the seed replay test of the normal test suite.
if(NOT TARGET zorbalin_fuzz_entries)
  file(GLOB zorbalin_fuzz_entry_srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp ${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp)
  add_library(zorbalin_fuzz_entries STATIC ${zorbalin_fuzz_entry_srcs})
  target_include_directories(zorbalin_fuzz_entries PUBLIC ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zorbalin_fuzz_entries PUBLIC zorbalin_cli_lib)
endif()
