#!/usr/bin/env bash
# Installs everything the build and the tests need: Debian packages and the
# font files fetched from the npm registry. Idempotent and quick when all is
# present; called by ./run and ./test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config g++ clang libclang-rt-14-dev libfuzzer-14-dev
  # audio library and plug-in hosting
  juce-modules-source fst-dev lv2-dev libjack-jackd2-dev ladspa-sdk jackd2
  # decoders and DSP
  libsndfile1-dev libmpg123-dev librubberband-dev libsamplerate0-dev libaubio-dev
  # general libraries
  libboost-all-dev nlohmann-json3-dev libcereal-dev rapidjson-dev librange-v3-dev libutfcpp-dev libglm-dev
  # user interface and rendering
  libgtk-3-dev libepoxy-dev libegl-dev libgbm-dev libgl1-mesa-dri libpng-dev zlib1g-dev
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libfreetype-dev librsvg2-bin
  fonts-material-design-icons-iconfont
  # tests, benchmarks and the tools they compare against
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils x11-xkb-utils mesa-utils dbus-bin openbox
  sox libsox-fmt-mp3 lame python3-mido python3-numpy midicsv libxml2-utils aubio-tools
  # real plug-ins scanned and run by the tests
  mda-lv2 swh-lv2 x42-plugins dpf-plugins-vst dpf-plugins-lv2 zam-plugins amsynth dragonfly-reverb-vst
)
# The font files come from the npm registry: use the machine's npm, else Debian's.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=(env)
  [ "$(id -u)" -eq 0 ] || sudo=(sudo env)
  echo "setup: installing ${#missing[@]} Debian packages"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  # jackd2 asks about real-time priority; answer once, non-interactively.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
  "${sudo[@]}" DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Ubuntu family and Audiowide (unmodified TTFs with their licences), from the npm registry.
fonts="$here/third_party/npm"
if [ ! -f "$fonts/node_modules/ubuntu-fontface/fonts/original-pack/Ubuntu-R.ttf" ] \
   || [ ! -f "$fonts/node_modules/@expo-google-fonts/audiowide/400Regular/Audiowide_400Regular.ttf" ]; then
  echo "setup: fetching the Ubuntu and Audiowide font families from npm"
  mkdir -p "$fonts"
  (cd "$fonts" && npm install --no-audit --no-fund --silent ubuntu-fontface@0.1.13 @expo-google-fonts/audiowide@0.4.1 >/dev/null)
fi
