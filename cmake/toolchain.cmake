# Language levels, warnings and instrumentation shared by every target.

set(CMAKE_C_STANDARD 11)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wimplicit-fallthrough -Wno-missing-field-initializers)

if(NEXAPI_SANITIZE)
  add_compile_options(-fsanitize=${NEXAPI_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${NEXAPI_SANITIZE})
endif()

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# At -O3, g++ 12 reports out-of-bounds and overlapping accesses, frees of what is not on the heap and reads of
# what is not set, deep inside the standard library's inlined vectors, strings and optionals, where there are
# none. The release build is optimised so; the sanitizer builds, with clang, keep every check.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS_RELEASE MATCHES "-O3")
  add_compile_options("$<$<CONFIG:Release>:-Wno-array-bounds;-Wno-restrict;-Wno-free-nonheap-object;-Wno-maybe-uninitialized>")
endif()

# Optimisation across files when the library is linked. Measured, it made the main job slower, so it is off.
# With g++ the engine's objects carry machine code and the compiler's own form side by side: the library and
# the timing programs are optimised whole when they are linked, and the tests link the machine code as quickly
# as ever. Clang has only its own form, so with clang everything that links the engine is optimised whole.
# Either way the archives are written by the compiler's ar and ranlib, which read that form.
option(NEXAPI_LTO "Optimise the library and the timing programs across files when they are linked" OFF)
set(NEXAPI_LTO_COMPILE "")
set(NEXAPI_LTO_LINK "")
if(NEXAPI_LTO)
  if(NEXAPI_SANITIZE OR NEXAPI_FUZZ)
    message(FATAL_ERROR "NEXAPI_LTO is for the release build, not for the sanitizer or fuzz builds")
  endif()
  set(CMAKE_AR "${CMAKE_CXX_COMPILER_AR}")
  set(CMAKE_RANLIB "${CMAKE_CXX_COMPILER_RANLIB}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Four jobs for each link, as for the build.
    set(NEXAPI_LTO_COMPILE -flto=4 -ffat-lto-objects)
    set(NEXAPI_LTO_LINK -flto=4)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(NEXAPI_LTO_COMPILE -flto=thin)
    add_link_options(-flto=thin -fuse-ld=lld -Wl,--thinlto-jobs=4)
  else()
    message(FATAL_ERROR "NEXAPI_LTO needs g++ or clang")
  endif()
endif()

# nexapi_link_whole(<target>...): links each target with the engine optimised across files, under NEXAPI_LTO.
function(nexapi_link_whole)
  foreach(target ${ARGN})
    target_link_options(${target} PRIVATE ${NEXAPI_LTO_LINK})
  endforeach()
endfunction()
