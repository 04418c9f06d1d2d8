# Sourced by scripts/run and scripts/test: installs the Debian packages the
# build needs, and only when one of them is missing. The last line makes and
# checks the Debian packages in the tests (cpack's dependency list, the
# validators of manual pages, desktop entry and metainfo).
gradbin_packages=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev qt6-base-dev
  libspng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev libqpdf-dev libpoppler-cpp-dev
  parallel python3 python3-pil libtiff-tools webp qpdf poppler-utils
  libzstd-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libqt6svg6
  dpkg-dev file mandoc desktop-file-utils appstream)

gradbin_install_missing() {
  local missing=()
  local package
  for package in "${gradbin_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq </dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

gradbin_build() {
  local dir="$1"
  shift
  cmake -S "$gradbin_root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
