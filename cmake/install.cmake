# What `cmake --install` puts under the prefix: the public header, the
# shipped library (on Windows the DLL and its import library) and the files
# that let a program find it, a CMake package (find_package(qmvtilta) gives
# qmvtilta::qmvtilta) and qmvtilta.pc for pkg-config. Tests, benchmarks and
# examples are not installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QMV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qmvtilta)

install(TARGETS qmvtilta EXPORT qmvtiltaTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/qmvtilta.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT qmvtiltaTargets NAMESPACE qmvtilta:: FILE qmvtiltaConfig.cmake DESTINATION ${QMV_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qmvtiltaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/qmvtiltaConfigVersion.cmake DESTINATION ${QMV_PACKAGE_DIR})

# The pkg-config file is written when it is installed, so that it names the
# prefix given to `cmake --install --prefix`, not the one configured.
if(WIN32)
  set(QMV_PC_LINK_NAME QMVTILTA)  # libQMVTILTA.dll.a, the import library
else()
  set(QMV_PC_LINK_NAME qmvtilta)
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QMV_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QMV_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
install(CODE "
  set(QMV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(QMV_PC_LIBDIR [[${QMV_PC_LIBDIR}]])
  set(QMV_PC_INCLUDEDIR [[${QMV_PC_INCLUDEDIR}]])
  set(QMV_PC_LINK_NAME ${QMV_PC_LINK_NAME})
  set(QMV_PC_VERSION ${PROJECT_VERSION})
  configure_file([[${CMAKE_SOURCE_DIR}/cmake/qmvtilta.pc.in]] [[${CMAKE_BINARY_DIR}/qmvtilta.pc]] @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/qmvtilta.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
