# shellcheck shell=bash
# Installing the Debian packages a script needs; sourced by tools/setup.sh and tools/build_deb.sh.
#   install_packages PACKAGE...
# Installs the packages that are missing with apt-get, as root or through sudo. Where neither is at hand
# (a minimal Debian has no sudo) it names the missing packages and the command that installs them, and
# returns 1 so that the script stops. Without dpkg (not a Debian system) it names every package and
# returns 0: the build that follows says what is missing.

install_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "== not a Debian system (no dpkg-query): make sure these are installed, or their equivalents:" >&2
        echo "   $*" >&2
        return 0
    fi
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            {
                echo "ERROR: these packages are missing, and installing them needs root (there is no sudo here):"
                echo "   ${missing[*]}"
                echo "Install them as root, for example with:"
                echo "   su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'"
                echo "and run this command again."
            } >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "== installing: ${missing[*]}"
    # -o DPkg::Lock::Timeout: wait for another apt-get on the machine instead of failing at once.
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y \
        --no-install-recommends "${missing[@]}"
}
