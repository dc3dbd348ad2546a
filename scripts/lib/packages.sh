# shellcheck shell=bash
# The Debian 12 packages that Larkspur needs. Sourced by the scripts, which install what they lack.

# Building the library and the example, and building against it as the README shows (pkg-config).
BUILD_PACKAGES=(g++ cmake ninja-build libldap-dev pkg-config)

# Building and running the tests.
TEST_PACKAGES=(
    "${BUILD_PACKAGES[@]}" ccache
    libgtest-dev libgmock-dev
    # The peers and the data that the library is checked against.
    openssl libssl-dev rhash
    slapd ldap-utils
    softhsm2 opensc
    python3 python3-cryptography python3-asn1crypto python3-cryptography-vectors
    ca-certificates tzdata
    # Memcheck, which shows where secrets decide a branch or an address.
    valgrind
    # The Windows build.
    g++-mingw-w64-x86-64-posix wine wine64 googletest
)

# Linting and fuzzing.
CLANG_PACKAGES=(clang llvm libclang-rt-dev clang-format clang-tidy)

# install_packages NAME...: installs those that are missing.
install_packages() {
    local package missing=() as_root=(env DEBIAN_FRONTEND=noninteractive)
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    if ((EUID != 0)) && ! command -v sudo >/dev/null; then
        echo "Packages are installed as root: run this as root, or where sudo is installed, to install" \
            "${#missing[@]} packages and what they need: ${missing[*]}" >&2
        return 1
    fi
    local through=""
    if ((EUID != 0)); then
        as_root=(sudo "${as_root[@]}")
        through=" through sudo"
    fi
    echo "Packages are installed as root${through}. Installing ${#missing[@]} packages and what they need: ${missing[*]}"
    if [[ " ${missing[*]} " == *" slapd "* ]]; then
        # The tests start a directory of their own; the machine is not to gain a running one.
        "${as_root[@]}" debconf-set-selections <<<"slapd slapd/no_configuration boolean true"
    fi
    echo "Reading the package lists"
    "${as_root[@]}" apt-get -qq update
    # A line for each package fetched, unpacked and set up, after apt's count of them and of the bytes to fetch; errors
    # go to the terminal whole.
    "${as_root[@]}" apt-get -q -y install --no-install-recommends "${missing[@]}" |
        sed -nu -E -e '/^[0-9]+ upgraded|^Need to get|^After this operation/p' \
            -e 's/^Get:([0-9]+) .* ([^ ]+) ([^ ]+) ([^ ]+) (\[[^]]*\])$/  fetched \2 \4 \5/p' \
            -e 's/^Unpacking ([^ ]+) .*/  unpacking \1/p' \
            -e 's/^Setting up ([^ ]+) .*/  set up \1/p'
}
