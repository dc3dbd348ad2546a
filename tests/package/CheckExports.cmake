# LIBRARY exports the functions declared in HEADERS and nothing else; as a DLL, it imports from the system alone.
cmake_minimum_required(VERSION 3.25)

# Sets `result` to the first group of every match.
function(find_all result pattern text)
    string(REGEX MATCHALL "${pattern}" matches "${text}")
    list(TRANSFORM matches REPLACE "${pattern}" "\\1")
    set(${result} ${matches} PARENT_SCOPE)
endfunction()

# Fails with those of `names` that are not among the further arguments.
function(require_among problem names)
    list(REMOVE_ITEM names ${ARGN} "")
    if(names)
        list(JOIN names " " names)
        message(SEND_ERROR "${problem}: ${names}")
    endif()
endfunction()

file(GLOB headers ${HEADERS}/*.h)
foreach(header IN LISTS headers)
    file(READ ${header} text)
    find_all(functions "\n[A-Za-z][A-Za-z0-9_* ]*[ *](LARK_[A-Za-z0-9_]+)\\(" "${text}")
    list(APPEND declared ${functions})
endforeach()
if(NOT declared)
    message(FATAL_ERROR "No function is declared in ${HEADERS}")
endif()

if(LIBRARY MATCHES "\\.dll$")
    execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "Name Pointer. Table(\n\t[^\n]+)+" table "${dump}")
    find_all(exported " ([A-Za-z_][^ \n]*)\n" "${table}\n")
    list(REMOVE_ITEM exported Table)

    string(TOLOWER "${dump}" dump)
    find_all(imported "dll name: ([^\n]+)\\.dll" "${dump}")
    require_among("Not a system DLL" "${imported}" advapi32 bcrypt kernel32 msvcrt user32 wldap32 ws2_32)
else()
    execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    find_all(exported " ([^ \n]+)\n" "${dump}")
endif()

require_among("Declared but not exported" "${declared}" ${exported})
require_among("Exported but not declared" "${exported}" ${declared})
