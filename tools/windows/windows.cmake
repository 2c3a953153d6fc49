# The Windows game, cross-built with MinGW-w64 (tools/windows/mingw-w64.cmake) against static SDL2
# libraries (tools/windows/build_deps.sh): the program without a console window, with its icon and version
# in the exe, everything linked in (no DLL beside it), and the zip a player unpacks. Included by the top
# CMakeLists.txt when building for Windows; the Linux icon theme and installation do not apply there.

# The static libraries under the names the game links.
foreach(pair "SDL2::SDL2;SDL2::SDL2-static" "SDL2_image::SDL2_image;SDL2_image::SDL2_image-static"
             "SDL2_ttf::SDL2_ttf;SDL2_ttf::SDL2_ttf-static")
  list(GET pair 0 wanted)
  list(GET pair 1 static)
  if(NOT TARGET ${wanted} AND TARGET ${static})
    add_library(${wanted} ALIAS ${static})
  endif()
endforeach()

# The atlas, picture and level tools are tools of the Linux build (the icon comes from its make_tiles,
# below).
set_target_properties(make_tiles make_pictures solve generate PROPERTIES EXCLUDE_FROM_ALL ON)

# SDL_main's entry point, which hands SDL_main the wide command line as UTF-8; a GUI program (no console).
target_link_libraries(ladorix PRIVATE SDL2::SDL2main)
set_target_properties(ladorix PROPERTIES WIN32_EXECUTABLE ON)

# The icon is drawn from the sprites by the atlas tool, as the Linux icons are; a cross build cannot run
# the cross-built tool, so a build of it for this machine is named here (tools/windows/build.sh makes one).
set(LADORIX_HOST_MAKE_TILES "" CACHE FILEPATH "make_tiles built for the build machine, to draw the icon")
if(NOT LADORIX_HOST_MAKE_TILES)
  message(FATAL_ERROR "LADORIX_HOST_MAKE_TILES must name a make_tiles built for this machine")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LADORIX_WIN_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_pngs "")
foreach(size IN LISTS LADORIX_WIN_ICON_SIZES)
  set(png ${PROJECT_BINARY_DIR}/winicon/ladorix-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/winicon
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy ${LADORIX_HOST_MAKE_TILES} --icon ${size} ${png}
    DEPENDS ${LADORIX_HOST_MAKE_TILES}
    VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
set(LADORIX_WIN_ICON ${PROJECT_BINARY_DIR}/winicon/ladorix.ico)
add_custom_command(OUTPUT ${LADORIX_WIN_ICON}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/windows/make_ico.py ${LADORIX_WIN_ICON} ${icon_pngs}
  DEPENDS ${icon_pngs} ${PROJECT_SOURCE_DIR}/tools/windows/make_ico.py
  VERBATIM)
set(LADORIX_WIN_MANIFEST ${PROJECT_SOURCE_DIR}/tools/windows/ladorix.manifest)
configure_file(${PROJECT_SOURCE_DIR}/tools/windows/ladorix.rc.in ${PROJECT_BINARY_DIR}/ladorix.rc @ONLY)
target_sources(ladorix PRIVATE ${PROJECT_BINARY_DIR}/ladorix.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/ladorix.rc PROPERTIES OBJECT_DEPENDS
                            "${LADORIX_WIN_ICON};${LADORIX_WIN_MANIFEST}")

# The window's icon (icon.png beside the atlas, as on Linux) is the 64-pixel one.
set(LADORIX_WIN_WINDOW_ICON ${PROJECT_BINARY_DIR}/winicon/ladorix-64.png)

# The zip: ladorix/ with the program, its data, the sample collections, the licences and the notes. The
# zip's exe is stripped; its symbols go beside the zip, in ladorix-win64-symbols.zip (ladorix.debug, the
# symbols of exactly that build), for reading a crash report.
set(LADORIX_WIN_LIBRARY_LICENCES "" CACHE PATH "Folder of the licences of the cross-built libraries")
set(zip_root ${PROJECT_BINARY_DIR}/zip)
set(zip_dir ${zip_root}/ladorix)
set(LADORIX_WIN_ZIP ${PROJECT_BINARY_DIR}/ladorix-win64.zip)
set(LADORIX_WIN_SYMBOLS ${PROJECT_BINARY_DIR}/ladorix-win64-symbols.zip)
find_program(LADORIX_WIN_OBJCOPY x86_64-w64-mingw32-objcopy REQUIRED)
set(symbols_dir ${PROJECT_BINARY_DIR}/symbols)
file(GLOB LADORIX_WIN_LEVELS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/levels/*)
# The game's own licence goes into the zip's licences folder under the game's name, beside the others.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/licence/Ladorix.txt COPYONLY)
add_custom_command(OUTPUT ${LADORIX_WIN_ZIP} ${LADORIX_WIN_SYMBOLS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_root} ${symbols_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_dir}/licences ${symbols_dir}
  COMMAND ${LADORIX_WIN_OBJCOPY} --only-keep-debug $<TARGET_FILE:ladorix> ${symbols_dir}/ladorix.debug
  COMMAND ${LADORIX_WIN_OBJCOPY} --strip-all $<TARGET_FILE:ladorix> ${zip_dir}/ladorix.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/tiles.png ${PROJECT_SOURCE_DIR}/assets/font.ttf ${zip_dir}/
  COMMAND ${CMAKE_COMMAND} -E copy ${LADORIX_WIN_WINDOW_ICON} ${zip_dir}/icon.png
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/windows/crlf.py ${zip_dir} ${LADORIX_WIN_LEVELS}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/windows/crlf.py --bom ${zip_dir}
          ${PROJECT_SOURCE_DIR}/tools/windows/OLVASSEL.txt ${PROJECT_SOURCE_DIR}/tools/windows/README.txt
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/windows/crlf.py ${zip_dir}/licences
          ${PROJECT_BINARY_DIR}/licence/Ladorix.txt
          ${PROJECT_SOURCE_DIR}/assets/font-LICENSE.txt
          ${LADORIX_WIN_LIBRARY_LICENCES}/SDL2.txt ${LADORIX_WIN_LIBRARY_LICENCES}/SDL2_image.txt
          ${LADORIX_WIN_LIBRARY_LICENCES}/SDL2_ttf.txt ${LADORIX_WIN_LIBRARY_LICENCES}/FreeType.txt
          ${LADORIX_WIN_LIBRARY_LICENCES}/HarfBuzz.txt
          ${LADORIX_WIN_LIBRARY_LICENCES}/stb_image.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${LADORIX_WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_root} ${CMAKE_COMMAND} -E tar cf ${LADORIX_WIN_ZIP} --format=zip ladorix
  COMMAND ${CMAKE_COMMAND} -E rm -f ${LADORIX_WIN_SYMBOLS}
  COMMAND ${CMAKE_COMMAND} -E chdir ${symbols_dir} ${CMAKE_COMMAND} -E tar cf ${LADORIX_WIN_SYMBOLS} --format=zip
          ladorix.debug
  DEPENDS ladorix ${LADORIX_WIN_WINDOW_ICON} ${LADORIX_WIN_LEVELS} ${PROJECT_SOURCE_DIR}/assets/tiles.png
          ${PROJECT_SOURCE_DIR}/assets/font.ttf ${PROJECT_SOURCE_DIR}/tools/windows/OLVASSEL.txt
          ${PROJECT_SOURCE_DIR}/tools/windows/README.txt ${PROJECT_SOURCE_DIR}/tools/windows/crlf.py
          ${PROJECT_BINARY_DIR}/licence/Ladorix.txt
  VERBATIM)
add_custom_target(winzip ALL DEPENDS ${LADORIX_WIN_ZIP})
