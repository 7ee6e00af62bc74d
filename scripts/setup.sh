#!/usr/bin/env bash
# Installs every Debian package the workstation needs to build, run and test.
# This is the one list of the project's packages; it installs only what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config python3
  # Qt 6: Widgets, Sql, PrintSupport, Network (qt6-base-dev), Charts, Multimedia,
  # UiTools (qt6-tools-dev), Core5Compat, the SQL drivers, platform plugins, translations
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-multimedia-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-5compat-dev qt6-qpa-plugins qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql
  # what the Qt CMake packages look for (OpenGL behind Charts, xkbcommon behind Gui)
  libgl-dev libegl-dev libxkbcommon-dev libvulkan-dev libqt6opengl6-dev
  # libraries
  libsqlite3-dev nettle-dev libsodium-dev libicu-dev libfreexl-dev libminizip-dev
  libxlsxwriter-dev libjpeg-dev libtiff-dev libexpat1-dev libpq-dev
  # the login benchmark drives the real program through the X server
  libxcb1-dev
  # running the windows headless, Chinese fonts
  xvfb xauth fonts-noto-cjk
  # reading exported PDF files back in the report tests (pdfinfo, pdftotext)
  poppler-utils
  # the anchor of the import benchmark: the database's own shell loading the same rows
  sqlite3
  # the server option, and the throw-away cluster of the tests
  postgresql
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
