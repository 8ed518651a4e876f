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

if(WIN32)
  # Only system DLLs may be imported: the C++ run-time goes in statically.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# The library's own objects export what the public header marks.
macro(qmv_library_definitions target)
  target_compile_definitions(${target} PRIVATE QMV_BUILDING_LIBRARY)
endmacro()

# Namespace token, instruction-set flags and arithmetic variant per build.
set(QMV_WARP_BUILDS sse2 ssse3 sse41 avx)
set(QMV_WARP_FLAGS_sse2 -msse2)
set(QMV_WARP_FLAGS_ssse3 -mssse3)
set(QMV_WARP_FLAGS_sse41 -msse4.1)
set(QMV_WARP_FLAGS_avx -mavx)
set(QMV_WARP_INDEX_sse2 0)
set(QMV_WARP_INDEX_ssse3 1)
set(QMV_WARP_INDEX_sse41 2)
set(QMV_WARP_INDEX_avx 3)

macro(qmv_define_warp_builds)
  foreach(b ${QMV_WARP_BUILDS})
    add_library(qmv_warp_${b} OBJECT)
    target_include_directories(qmv_warp_${b} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_compile_options(qmv_warp_${b} PRIVATE ${QMV_WARP_FLAGS_${b}})
    target_compile_definitions(qmv_warp_${b} PRIVATE QMV_BUILD=${b} QMV_BUILD_INDEX=${QMV_WARP_INDEX_${b}} QMV_BUILDING_LIBRARY)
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

function(qmv_core_sources)
  foreach(src ${ARGN})
    target_sources(qmv_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
endfunction()

function(qmv_link_platform_libs target)
  if(WIN32)
    target_link_libraries(${target} PUBLIC kernel32)
  else()
    target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS} m)
  endif()
endfunction()

function(qmv_finish_shared_library target)
  qmv_link_platform_libs(${target})
  if(WIN32)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME QMVTILTA PREFIX "" SUFFIX ".dll")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/qmvtilta.def)
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  else()
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
  endif()
endfunction()
