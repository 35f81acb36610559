# Shared set-up of run.sh and test.sh: install what is missing, configure and build.
# Sourced, not run.
set -euo pipefail

QEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QEL_JOBS="${QEL_JOBS:-$(nproc)}"

# Debian packages the build and the tests need.
QEL_PACKAGES=(
  build-essential cmake pkg-config
  libboost-dev libftdi1-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  srecord
  qt6-base-dev qt6-svg-dev fonts-noto-cjk qt6-translations-l10n xvfb xauth
  # Debian packages of the project (scripts/package.sh) and their test: dpkg-shlibdeps and
  # dpkg-architecture, file (CPack), lintian, desktop-file-validate, man's page check.
  dpkg-dev file lintian desktop-file-utils man-db
)

qel_missing_packages() {
  local missing=()
  for p in "${QEL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

qel_install_dependencies() {
  local missing
  missing="$(qel_missing_packages)"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Missing Debian packages: $missing" >&2
    echo "Install them with: sudo apt-get install $missing" >&2
    exit 1
  fi
}

# qel_build DIR [cmake options...]
qel_build() {
  local dir="$1"; shift
  if [ ! -f "$QEL_ROOT/$dir/CMakeCache.txt" ]; then
    cmake -S "$QEL_ROOT" -B "$QEL_ROOT/$dir" "$@" >/dev/null
  fi
  cmake --build "$QEL_ROOT/$dir" -j "$QEL_JOBS"
}
