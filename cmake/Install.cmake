include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(DIRECTORY include/lark TYPE INCLUDE)
install(TARGETS lark EXPORT Larkspur INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(Larkspur) gives the target Larkspur::lark.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Larkspur)
install(EXPORT Larkspur NAMESPACE Larkspur:: FILE LarkspurConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(LarkspurConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/LarkspurConfigVersion.cmake DESTINATION ${package_dir})

# lark.pc finds the headers relative to itself, so it holds for any --prefix.
file(RELATIVE_PATH include_from_lib ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/lark.pc.in lark.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lark.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
