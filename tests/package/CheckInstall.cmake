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
endif()
