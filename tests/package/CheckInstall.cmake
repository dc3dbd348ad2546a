# Installs BUILD under WORK and builds the example against that copy.
cmake_minimum_required(VERSION 3.25)

function(run_cmake)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(REMOVE_RECURSE ${WORK})
run_cmake(--install ${BUILD} --prefix ${WORK}/prefix)
run_cmake(-S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${WORK}/build -G Ninja
    -D CMAKE_PREFIX_PATH=${WORK}/prefix -D CMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
run_cmake(--build ${WORK}/build)
