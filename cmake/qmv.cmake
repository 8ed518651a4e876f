# Project-wide compiler settings and the helpers that build the four
# instruction-set variants of the image-warp primitives.

add_compile_options(-Wall -Wextra -ffp-contract=off)
# Only the exports leave the shared library.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The 32-bit module requires SSE2 and does all its floating point there.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(QMV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QMV_FUZZ)
  # Every object of the fuzz build reports its coverage to libFuzzer and runs
  # under both sanitizers; only the fuzz targets link libFuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Only system DLLs may be imported: the C++ run-time goes in statically.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# The library's own objects export what the public header marks.
macro(qmv_library_definitions target)
  target_compile_definitions(${target} PRIVATE QMV_BUILDING_LIBRARY)
endmacro()

# The builds of the image-warp primitives, in table order. This is the one
# list of them: each build's sources are compiled with its flags into the
# namespace qmv::<build>, it runs where the processor has its feature (as
# __builtin_cpu_supports names it), and QMV_LEVEL_BUILDS gives the build of
# each processor level, levels 0 up. Code reads both lists from the header
# generated below (warp/builds.h includes it).
set(QMV_WARP_BUILDS sse2 ssse3 sse41 avx)
set(QMV_WARP_FLAGS_sse2 -msse2)
set(QMV_WARP_FLAGS_ssse3 -mssse3)
set(QMV_WARP_FLAGS_sse41 -msse4.1)
set(QMV_WARP_FLAGS_avx -mavx)
set(QMV_WARP_FEATURE_sse2 sse2)
set(QMV_WARP_FEATURE_ssse3 ssse3)
set(QMV_WARP_FEATURE_sse41 sse4.1)
set(QMV_WARP_FEATURE_avx avx)
set(QMV_LEVEL_BUILDS sse2 sse2 ssse3 ssse3 sse41 avx)

# Writes the two lists as macros for the code (see cmake/build_list.h.in).
set(QMV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
function(qmv_write_build_list)
  set(builds "")
  set(builds_of "")
  set(features "")
  set(declarations "")
  set(index 0)
  foreach(b ${QMV_WARP_BUILDS})
    string(APPEND builds " \\\n    X(${b}, ${index})")
    string(APPEND builds_of " \\\n    X(arg, ${b}, ${index})")
    string(APPEND features "#define QMV_BUILD_FEATURE_${b} \"${QMV_WARP_FEATURE_${b}}\"\n")
    string(APPEND declarations
           "#define QMV_DECLARING_BUILD ${b}\n#include QMV_BUILD_DECLARATIONS\n#undef QMV_DECLARING_BUILD\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(QMV_BUILD_COUNT ${index})
  set(levels "")
  set(levels_of "")
  set(level 0)
  foreach(b ${QMV_LEVEL_BUILDS})
    list(FIND QMV_WARP_BUILDS ${b} index)
    if(index LESS 0)
      message(FATAL_ERROR "level ${level} names ${b}, which is not in QMV_WARP_BUILDS")
    endif()
    string(APPEND levels " \\\n    X(${level}, ${b}, ${index})")
    string(APPEND levels_of " \\\n    X(arg, ${level}, ${b}, ${index})")
    math(EXPR level "${level} + 1")
  endforeach()
  set(QMV_LEVEL_COUNT ${level})
  set(QMV_FOR_EACH_BUILD_ROWS "${builds}")
  set(QMV_FOR_EACH_BUILD_OF_ROWS "${builds_of}")
  set(QMV_FOR_EACH_LEVEL_ROWS "${levels}")
  set(QMV_FOR_EACH_LEVEL_OF_ROWS "${levels_of}")
  set(QMV_BUILD_FEATURES "${features}")
  set(QMV_EACH_BUILD_DECLARATIONS "${declarations}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/build_list.h.in ${QMV_GENERATED_DIR}/qmv_build_list.h @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/each_build.h.in ${QMV_GENERATED_DIR}/qmv_each_build.h @ONLY)
endfunction()
qmv_write_build_list()

# One object library per build. QMV_PER_BUILD_SOURCE tells the entry headers
# to declare this build's own namespace only.
macro(qmv_define_warp_builds)
  set(index 0)
  foreach(b ${QMV_WARP_BUILDS})
    add_library(qmv_warp_${b} OBJECT)
    target_include_directories(qmv_warp_${b} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
                                                    ${QMV_GENERATED_DIR})
    target_compile_options(qmv_warp_${b} PRIVATE ${QMV_WARP_FLAGS_${b}})
    target_compile_definitions(qmv_warp_${b} PRIVATE QMV_BUILD=${b} QMV_BUILD_INDEX=${index} QMV_PER_BUILD_SOURCE
                                                     QMV_BUILDING_LIBRARY)
    math(EXPR index "${index} + 1")
  endforeach()
endmacro()

# Adds sources that are compiled once per build, each into its own namespace.
function(qmv_per_build_sources)
  foreach(b ${QMV_WARP_BUILDS})
    foreach(src ${ARGN})
      target_sources(qmv_warp_${b} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endforeach()
  endforeach()
endfunction()

# Adds sources that are compiled once.
function(qmv_core_sources)
  foreach(src ${ARGN})
    target_sources(qmv_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
endfunction()

# Adds sources of the platform layer, to the shipped layer and to the one
# the tests drive; qmv_platform_testing_sources adds to the latter only.
function(qmv_platform_sources)
  foreach(src ${ARGN})
    target_sources(qmv_platform PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    target_sources(qmv_platform_testing PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
endfunction()

function(qmv_platform_testing_sources)
  foreach(src ${ARGN})
    target_sources(qmv_platform_testing PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
endfunction()

# The system libraries the platform layer needs; `scope` PUBLIC for the
# static test library, PRIVATE for the shared one (a program that uses it
# needs only it).
function(qmv_link_platform_libs target scope)
  if(WIN32)
    target_link_libraries(${target} ${scope} kernel32)
  else()
    target_link_libraries(${target} ${scope} ${CMAKE_DL_LIBS} m)
  endif()
endfunction()

function(qmv_finish_shared_library target)
  qmv_link_platform_libs(${target} PRIVATE)
  if(WIN32)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME QMVTILTA PREFIX "" SUFFIX ".dll")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/qmvtilta.def)
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  else()
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
  endif()
endfunction()
