#!/bin/sh
# Builds one of the artwork programs (tools/make-NAME-artwork.cpp) against the platform
# libraries of a build folder and runs it from the repository root:
#   ./tools/make-artwork.sh NAME build/<folder>      NAME: account, product, screen or shell
set -e
N=${1:?artwork name}
B=${2:?build folder}
cmake --build "$B" --target qv_platform_render
c++ -std=c++20 -O1 -I. -I"$B/generated" "tools/make-$N-artwork.cpp" \
  "$B/platform/render/libqv_platform_render.a" "$B/platform/ui/libqv_platform_ui.a" \
  "$B/platform/media/libqv_platform_media.a" "$B/platform/foundation/libqv_platform_foundation.a" \
  -lxml2 -lssl -lcrypto -lcurl -lsqlite3 -licuuc -licui18n -lplist-2.0 -lminizip -lpng -lz \
  -lturbojpeg -lwebpdemux -lwebp -lgif -lpangocairo-1.0 -lpango-1.0 -lgobject-2.0 -lglib-2.0 \
  -lharfbuzz -lcairo -ldl -o "$B/make-$N-artwork"
"$B/make-$N-artwork"
