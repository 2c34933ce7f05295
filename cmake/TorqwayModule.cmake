# Every library of ours is one folder of sources; new files are picked up on the next build.
function(torqway_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 reports false out-of-bounds accesses inside std::map once nlohmann's diagnostics are on.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds>)
endfunction()

# torqway_module(<name> <folder> DEPS <libs...>) builds torqway_<name> from <folder>/*.cpp.
function(torqway_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(torqway_${name} STATIC ${sources})
  target_include_directories(torqway_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(torqway_${name} PUBLIC ${ARG_DEPS})
  torqway_warnings(torqway_${name})
endfunction()
