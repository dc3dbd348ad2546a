include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(DIRECTORY include/lark TYPE INCLUDE)
install(TARGETS lark EXPORT Larkspur INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(Larkspur) gives the target Larkspur::lark.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Larkspur)
install(EXPORT Larkspur NAMESPACE Larkspur:: FILE LarkspurConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(LarkspurConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/LarkspurConfigVersion.cmake DESTINATION ${package_dir})

# lark.pc names the prefix that the library is installed under, which `cmake --install --prefix` may change after
# configuring: the prefix is filled in when installing.
set(LARK_PC_PREFIX @prefix@)
configure_file(cmake/lark.pc.in lark.pc.in @ONLY)
install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/lark.pc.in\" \"${PROJECT_BINARY_DIR}/lark.pc\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/lark.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
