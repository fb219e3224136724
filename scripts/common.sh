# Shared by the project's scripts: packages, the Windows build and its Wine prefix.
# Sourced, not run. The display, the Wine session and their cleanup come from
# tests/support/wine_session.sh, the one home of those helpers.

MAROVIK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MAROVIK_PACKAGES=(cmake g++ make clang-format python3 python3-numpy googletest libgtest-dev libbenchmark-dev libgeographiclib-dev
                  g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb xdotool xclip imagemagick gdal-bin
                  clang libclang-rt-14-dev)
WINDOWS_BUILD="$MAROVIK_ROOT/build/windows"
export WINEPREFIX="${MAROVIK_WINEPREFIX:-$WINDOWS_BUILD/wineprefix}"
# New prefixes are copies of the first one made (empty: each made by wineboot).
export MAROVIK_PREFIX_TEMPLATE="${MAROVIK_PREFIX_TEMPLATE-$WINDOWS_BUILD/wineprefix-template}"
source "$MAROVIK_ROOT/tests/support/wine_session.sh"

# Each step with the time since the outermost command started (its scripts share the start),
# so that a slow run shows where it went.
export MAROVIK_START_TIME=${MAROVIK_START_TIME:-$(date +%s)}
log() {
    local t=$(($(date +%s) - MAROVIK_START_TIME))
    printf '\n== [%d:%02d] %s\n' $((t / 60)) $((t % 60)) "$*"
}

# Installs the Debian packages that are missing; nothing when all are there.
install_packages() {
    local missing=()
    local p
    for p in "${MAROVIK_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    run_step "${sudo[@]}" apt-get update -q
    run_step "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_windows() {
    log "building the Windows program and tests"
    run_step cmake --preset windows >/dev/null
    run_step cmake --build --preset windows -j "$(nproc)"
}
