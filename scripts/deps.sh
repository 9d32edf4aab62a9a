#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the tools and the benchmarks need.
# Idempotent: only missing packages are installed, and nothing at all when all are present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build g++ clang lld libclang-rt-14-dev pkg-config ccache python3
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libluajit-5.1-dev zlib1g-dev libbz2-dev liblzma-dev libcurl4-openssl-dev
  libspdlog-dev libfmt-dev nlohmann-json3-dev libglm-dev libstb-dev libcpp-httplib-dev libvorbis-dev libopenal-dev
  # ALSA's error handler keeps its messages about a missing sound card off the terminal
  libasound2-dev
  libpng-dev libjpeg62-turbo-dev
  # Ed25519 signatures of the server bundle list and the full manifest
  libsodium-dev
  # drawing: GL through libepoxy, EGL (Mesa's surfaceless platform for headless runs), SDL2 windows
  libepoxy-dev libegl-dev libgl-dev libopengl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libsdl2-dev xvfb
  # text (glyphs, shaping, right-to-left) and video (decoding, scaling); DejaVu Sans for the text tests
  libfreetype-dev libharfbuzz-dev libfribidi-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev fonts-dejavu-core
  # the sample's fallback font for Chinese text
  fonts-droid-fallback
  # peer tools used to make fixtures and in comparisons
  bsdiff lzma-alone xz-utils curl vorbis-tools sox
  # makes the sample content's opening clip
  ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$p" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "deps: missing packages: ${missing[*]}" >&2
  echo "deps: run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
