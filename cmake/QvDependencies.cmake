# Third-party libraries, all from Debian packages.
find_package(Threads REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets)
find_package(PkgConfig REQUIRED)

pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
add_library(QvCryptoPP INTERFACE)
target_link_libraries(QvCryptoPP INTERFACE PkgConfig::CRYPTOPP)
# MD2, MD4, MD5 and the Panama hash live in the library's "Weak" namespace and need this opt-in.
target_compile_definitions(QvCryptoPP INTERFACE CRYPTOPP_ENABLE_NAMESPACE_WEAK=1)
add_library(CryptoPP::CryptoPP ALIAS QvCryptoPP)

find_package(pugixml REQUIRED)

# The main window sends keys typed while a dialog opens on to the dialog through the X server.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# libcurl is loaded at run time; only its headers are needed to build.
find_path(CURL_INCLUDE_DIR curl/curl.h REQUIRED)
