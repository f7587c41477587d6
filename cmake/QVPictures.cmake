# The app bundle's resources: the committed files of app/Resources plus the pictures that
# tools/artwork/pictures.txt lists, drawn by tools/make-pictures.cpp in one run into
# <build>/Resources (KQVAppResourcesDir), and the stand-in back end's served pictures into
# <build>/ServerPictures (KQVServerPicturesDir). The run repeats only when the manifest, the tool
# or a committed resource changes. Targets that read the resources depend on qv_resources.
find_file(QV_ICON_GLYPH_MAP _variables.scss
  PATHS /usr/share/fonts-material-design-icons-iconfont/scss NO_DEFAULT_PATH)
find_file(QV_ICON_FONT MaterialIcons-Regular.ttf
  PATHS /usr/share/fonts/truetype/material-design-icons-iconfont NO_DEFAULT_PATH)
if(NOT QV_ICON_GLYPH_MAP OR NOT QV_ICON_FONT)
  message(FATAL_ERROR "The icon font is missing: run scripts/bootstrap "
                      "(Debian package fonts-material-design-icons-iconfont)")
endif()

set(QV_RESOURCES_DIR ${PROJECT_BINARY_DIR}/Resources)
set(QV_PICTURE_MANIFEST ${PROJECT_SOURCE_DIR}/tools/artwork/pictures.txt)

add_executable(qv_make_pictures ${PROJECT_SOURCE_DIR}/tools/make-pictures.cpp)
target_link_libraries(qv_make_pictures PRIVATE PkgConfig::CAIRO PkgConfig::PANGO PkgConfig::WEBP)
# A build step, not a program under test: the sanitizers would only report the font
# libraries' lifelong caches as leaks and fail the build.
if(QV_SANITIZE)
  target_compile_options(qv_make_pictures PRIVATE -fno-sanitize=all)
  target_link_options(qv_make_pictures PRIVATE -fno-sanitize=all)
endif()

file(GLOB_RECURSE qv_committed_resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/Resources/*)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/Resources.stamp
  COMMAND qv_make_pictures ${QV_PICTURE_MANIFEST} ${QV_ICON_GLYPH_MAP}
          ${PROJECT_SOURCE_DIR}/app/Resources ${QV_RESOURCES_DIR} ${PROJECT_BINARY_DIR}/ServerPictures
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/Resources.stamp
  DEPENDS qv_make_pictures ${QV_PICTURE_MANIFEST} ${QV_ICON_FONT} ${qv_committed_resources}
  COMMENT "Drawing the app's pictures into Resources"
  VERBATIM)
add_custom_target(qv_resources ALL DEPENDS ${PROJECT_BINARY_DIR}/Resources.stamp)
