# WebAssembly with Debian's emscripten (package emscripten), run under
# Node.js.  Its long double is binary128, so the number model takes the
# software Extended by itself.
#
# Emscripten's own tools are Node.js scripts that need the packaged modules
# (acorn, ...) of /usr/share/nodejs, and the loader it writes fails under
# the built-in fetch of Node.js 18 and later: the linker runs with that
# module path, and every program runs through cmake/wasm-node.
set(VHF_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wasm-node CACHE FILEPATH
    "Runs a program built for WebAssembly")
include(${VHF_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
