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
    foreach(program by_cmake_package by_pkg_config)
        require_dynamic_entry(${WORK}/build/${program} NEEDED liblark.so.${SOVERSION})
    endforeach()
endif()
