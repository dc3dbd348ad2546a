set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(LARK_CCACHE ccache)
if(LARK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${LARK_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${LARK_CCACHE})
endif()

if(LARK_SANITIZERS)
    add_compile_options(-fsanitize=${LARK_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${LARK_SANITIZERS})
endif()

if(MINGW)
    add_link_options(-static)  # the binaries need system DLLs only
    # GCC does not align the Windows stack for the wide vectors that it spills there (GCC bug 54412).
    add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()

# What every target of ours is compiled with.
add_library(lark_options INTERFACE)
target_include_directories(lark_options INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_compile_options(lark_options INTERFACE
    -Wall -Wextra -Wshadow -Wformat-security -Wvla
    -Wno-missing-field-initializers  # designated initialisers name only what matters
    $<$<BOOL:${LARK_WARNINGS_AS_ERRORS}>:-Werror>
    # Sources are UTF-8, texts at run time CP949. Clang, which serves only fuzzing and linting, cannot convert.
    $<$<CXX_COMPILER_ID:GNU>:-fexec-charset=CP949>)
