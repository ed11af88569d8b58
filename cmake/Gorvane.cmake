# Shared build settings and the helpers every folder's CMakeLists uses.

add_library(gorvane_options INTERFACE)
target_include_directories(gorvane_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(gorvane_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(GORVANE_WERROR)
  target_compile_options(gorvane_options INTERFACE -Werror)
endif()
if(GORVANE_SANITIZE)
  target_compile_options(gorvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(gorvane_options INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot emit the function-type check's data for coroutine
    # frames ("Cannot represent a difference across sections").
    target_compile_options(gorvane_options INTERFACE -fno-sanitize=function)
  endif()
endif()
if(GORVANE_TSAN)
  if(GORVANE_SANITIZE)
    message(FATAL_ERROR "GORVANE_TSAN and GORVANE_SANITIZE exclude each other")
  endif()
  target_compile_options(gorvane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(gorvane_options INTERFACE -fsanitize=thread)
endif()
target_compile_definitions(gorvane_options INTERFACE GORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Executables load only the shared libraries they call (a shorter start for the loader).
target_link_options(gorvane_options INTERFACE -Wl,--as-needed)

# gorvane_sources(<out-var> <dir>): every .cpp below <dir>.
function(gorvane_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# gorvane_library(<target> DIR <dir> [EXCLUDE <subdir>] DEPS <targets...>): a
# static library from every source below <dir> (except below <dir>/<subdir>,
# a library of its own), or an interface library when it has none yet.
function(gorvane_library target)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "DEPS" ${ARGN})
  gorvane_sources(srcs ${ARG_DIR})
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${ARG_DIR}/${ARG_EXCLUDE}/")
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_link_libraries(${target} PUBLIC gorvane_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE gorvane_options ${ARG_DEPS})
  endif()
endfunction()

# gorvane_link_static(<imported targets...>): with GORVANE_STATIC_LIBS, the targets link the
# static archive (libx.a) installed beside each shared library they name. Every shared library a
# process needs costs its start the loader's mapping and symbol relocations: the client's
# process loads only the C library, libm and md4c (the C++ runtime: app/CMakeLists.txt).
function(gorvane_link_static)
  if(NOT GORVANE_STATIC_LIBS)
    return()
  endif()
  foreach(target ${ARGN})
    foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_DEBUG
                     INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${target} ${property})
      if(NOT items)
        continue()
      endif()
      set(changed "")
      foreach(item ${items})
        string(REGEX REPLACE "\\.so(\\.[0-9.]+)?$" ".a" archive "${item}")
        if(NOT archive STREQUAL item AND EXISTS "${archive}")
          set(item "${archive}")
        endif()
        list(APPEND changed "${item}")
      endforeach()
      set_target_properties(${target} PROPERTIES ${property} "${changed}")
    endforeach()
  endforeach()
endfunction()
