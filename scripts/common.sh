# Shared by the project's scripts: packages, the Windows build and its Wine prefix.
# Sourced, not run.

MAROVIK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MAROVIK_PACKAGES=(cmake g++ make python3 python3-numpy googletest libgtest-dev libbenchmark-dev libgeographiclib-dev
                  g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb xdotool imagemagick gdal-bin)
WINDOWS_BUILD="$MAROVIK_ROOT/build/windows"
export WINEPREFIX="${MAROVIK_WINEPREFIX:-$WINDOWS_BUILD/wineprefix}"
export WINEDEBUG=-all
export WINEARCH=win64
WINE64=/usr/lib/wine/wine64

log() { printf '\n== %s\n' "$*"; }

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
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The build's own Wine prefix, made once, with a persistent server kept warm while the
# scripts run (every Wine process otherwise pays seconds to start one).
start_wine() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        log "creating the Wine prefix $WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    wineserver -p >/dev/null 2>&1
    "$WINE64" cmd /c exit >/dev/null 2>&1 || true
}

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
}

build_windows() {
    log "building the Windows program and tests"
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)"
}
