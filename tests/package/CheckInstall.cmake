# Installs BUILD under WORK and builds the example against that copy, by its CMake package and by pkg-config. Outside
# Windows the library is liblark.so.VERSION, which names itself liblark.so.SOVERSION, and the programs that link
# liblark.so need that name.
cmake_minimum_required(VERSION 3.25)

function(run_cmake)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Fails unless `file` is a symbolic link to `target`, beside it.
function(require_link file target)
    if(IS_SYMLINK ${file})
        file(READ_SYMLINK ${file} found)
    endif()
    if(NOT "${found}" STREQUAL target)
        message(SEND_ERROR "${file} links to \"${found}\", not to ${target}")
    endif()
endfunction()

# Fails unless the dynamic section of `file` has the entry `tag` with `value`.
function(require_dynamic_entry file tag value)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n +${tag} +[^\n]+" entries "${dump}")
    list(TRANSFORM entries REPLACE "\n +${tag} +" "")
    if(NOT value IN_LIST entries)
        message(SEND_ERROR "${file} has ${tag} \"${entries}\", not ${value}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
run_cmake(--install ${BUILD} --prefix ${WORK}/prefix)
run_cmake(-S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${WORK}/build -G Ninja
    -D CMAKE_PREFIX_PATH=${WORK}/prefix -D CMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
run_cmake(--build ${WORK}/build)

if(NOT WINDOWS)
    set(lib ${WORK}/prefix/${LIBDIR})
    if(NOT EXISTS ${lib}/liblark.so.${VERSION} OR IS_SYMLINK ${lib}/liblark.so.${VERSION})
        message(SEND_ERROR "${lib}/liblark.so.${VERSION} is not the library")
    endif()
    require_link(${lib}/liblark.so.${SOVERSION} liblark.so.${VERSION})
    require_link(${lib}/liblark.so liblark.so.${SOVERSION})
    require_dynamic_entry(${lib}/liblark.so.${VERSION} SONAME liblark.so.${SOVERSION})
    # pkg-config names the prefix of the install, as distributions write it.
    set(ENV{PKG_CONFIG_PATH} ${lib}/pkgconfig)
    execute_process(COMMAND pkg-config --cflags --libs lark OUTPUT_VARIABLE flags COMMAND_ERROR_IS_FATAL ANY)
    string(STRIP "${flags}" flags)
    if(NOT flags STREQUAL "-I${WORK}/prefix/include -L${lib} -llark")
        message(SEND_ERROR "pkg-config gives \"${flags}\"")
    endif()

    # The README's example signs with a sample key, from a folder of its own.
    execute_process(COMMAND ${WORK}/build/hello ${SAMPLES}/alice.der ${SAMPLES}/alice.key
        WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS ${WORK}/hello.p7)
        message(SEND_ERROR "the README's example wrote no hello.p7")
    endif()

    foreach(program by_cmake_package by_pkg_config hello)
        require_dynamic_entry(${WORK}/build/${program} NEEDED liblark.so.${SOVERSION})
    endforeach()

    # The README's own lines after an install, each in a folder with its hello.c: the pkg-config line as the shell
    # runs it, and its CMakeLists.txt. pkg-config comes with the packages of scripts/demo, which is all that the README
    # has its reader install.
    set(project ${CMAKE_CURRENT_LIST_DIR}/../..)
    file(READ ${project}/README.md readme)
    string(REGEX MATCH "```c\n([^`]*)```" found "${readme}")
    set(hello "${CMAKE_MATCH_1}")
    string(REGEX MATCH "\ncc hello\\.c \\$\\(pkg-config[^\n]*" found "${readme}")
    string(STRIP "${found}" pkg_config_line)
    string(REGEX MATCH "```cmake\n([^`]*)```[^`]*```sh\n([^`]*)```" found "${readme}")
    set(cmake_lists "${CMAKE_MATCH_1}")
    set(cmake_lines "${CMAKE_MATCH_2}")
    if(NOT pkg_config_line OR NOT cmake_lists OR NOT cmake_lines MATCHES "cmake -S[^\n]*\n[^\n]*cmake --build")
        message(FATAL_ERROR "the README shows no pkg-config line, or no CMakeLists.txt with its configure and build lines")
    endif()
    file(STRINGS ${project}/scripts/lib/packages.sh demo_packages REGEX "^BUILD_PACKAGES=")
    if(NOT demo_packages MATCHES "[( ]pkg-config[ )]")
        message(SEND_ERROR "scripts/demo does not install pkg-config: ${demo_packages}")
    endif()
    # Without a generator CMake wants make, which scripts/demo does not install.
    if(NOT cmake_lines MATCHES "cmake -S [^\n]* -G Ninja" OR NOT demo_packages MATCHES "[( ]ninja-build[ )]")
        message(SEND_ERROR "the README's configure line asks for no generator that scripts/demo installs")
    endif()

    file(WRITE ${WORK}/readme-pkg-config/hello.c "${hello}")
    execute_process(COMMAND sh -c "${pkg_config_line}" WORKING_DIRECTORY ${WORK}/readme-pkg-config
        COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${WORK}/readme-cmake/hello.c "${hello}")
    file(WRITE ${WORK}/readme-cmake/CMakeLists.txt "${cmake_lists}")
    # As the shell runs them, with only the prefix of the install named, as the README says for another prefix.
    set(ENV{CMAKE_PREFIX_PATH} ${WORK}/prefix)
    execute_process(COMMAND sh -e -c "${cmake_lines}" WORKING_DIRECTORY ${WORK}/readme-cmake COMMAND_ERROR_IS_FATAL ANY)
    unset(ENV{CMAKE_PREFIX_PATH})
    set(ENV{LD_LIBRARY_PATH} ${lib})
    foreach(program readme-pkg-config/hello readme-cmake/build/hello)
        file(REMOVE ${WORK}/hello.p7)
        execute_process(COMMAND ${WORK}/${program} ${SAMPLES}/alice.der ${SAMPLES}/alice.key
            WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
        if(NOT EXISTS ${WORK}/hello.p7)
            message(SEND_ERROR "${program}, built by the README's line, wrote no hello.p7")
        endif()
    endforeach()
endif()
