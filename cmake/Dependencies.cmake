# Third-party libraries, all from Debian's packages (scripts/deps.sh installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
add_library(third_glm INTERFACE)
target_include_directories(third_glm SYSTEM INTERFACE ${GLM_INCLUDE_DIR})
target_compile_definitions(third_glm INTERFACE GLM_FORCE_SILENT_WARNINGS GLM_ENABLE_EXPERIMENTAL)

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(third_stb INTERFACE)
target_include_directories(third_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(third_httplib INTERFACE)
target_include_directories(third_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
# Debian ships the split form of cpp-httplib: the header declares, libcpp-httplib.so defines. Its
# pkg-config file carries the feature defines the library was built with, which the header must see.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(third_httplib INTERFACE PkgConfig::HTTPLIB Threads::Threads)
