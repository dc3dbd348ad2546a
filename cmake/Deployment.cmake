# The values that belong to a deployment rather than to the code; docs/deployment.md describes them.
# They reach the sources through the generated header "Util/Deployment.h".

# Declares a setting, and <name>_LITERAL, its value as a C++ string literal. OCTETS fixes the value's length.
function(lark_setting name default description)
    cmake_parse_arguments(PARSE_ARGV 3 setting "" OCTETS "")
    set(${name} "${default}" CACHE STRING "${description}")
    set(value "${${name}}")
    if(setting_OCTETS)
        string(LENGTH "${value}" length)
        if(NOT length EQUAL setting_OCTETS OR NOT value MATCHES "^[ -~]+$")
            message(FATAL_ERROR "${name} must be ${setting_OCTETS} printable ASCII characters")
        endif()
    endif()
    string(REGEX REPLACE "([\\\"])" "\\\\\\1" value "${value}")
    set(${name}_LITERAL "\"${value}\"" PARENT_SCOPE)
endfunction()

lark_setting(LARK_PKCS8_SEED_IV 8461937205518264 "IV of PKCS#8 keys under SEED-CBC with PBKDF1" OCTETS 16)
lark_setting(LARK_ENCRYPTED_VALUE_IV 58293714 "IV of a CMP EncryptedValue" OCTETS 8)
lark_setting(LARK_ENCRYPTED_VALUE_SEED_IV 8461937205518264 "IV of a CMP EncryptedValue under SEED" OCTETS 16)
lark_setting(LARK_DEFAULT_PBM_SALT plumetarix "Salt of CMP's password-based MAC for CA codes 1 to 4" OCTETS 10)

lark_setting(LARK_GOVERNMENT_CA_MARKER "ou=govt" "Text in the DN of a government CA")
lark_setting(LARK_GOVERNMENT_DIRECTORY_URL "" "Directory that holds the trust lists of government CAs")
lark_setting(LARK_NATIONAL_DIRECTORY_URL "" "Directory that holds the trust list of all other CAs")
lark_setting(LARK_NATIONAL_CTL_DN "" "DN of the national root CA's trust-list entry")
lark_setting(LARK_IVS_HOST "" "Host of the identity-verification service")
lark_setting(LARK_IVS_CERT_URL "" "LDAP URL of the identity-verification service's certificates")

string(TOLOWER "${LARK_GOVERNMENT_CA_MARKER_LITERAL}" LARK_GOVERNMENT_CA_MARKER_LITERAL)

configure_file(${CMAKE_CURRENT_LIST_DIR}/Deployment.h.in ${PROJECT_BINARY_DIR}/generated/Util/Deployment.h @ONLY)
target_include_directories(lark_options INTERFACE ${PROJECT_BINARY_DIR}/generated)
