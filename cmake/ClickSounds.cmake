# The click sound effects: a short decaying tone, generated at build time by
# ffmpeg into <build>/assets and installed with the app under share/viremo/assets.
# libmpv opens plain files only (no qrc:), so these are real files on disk;
# AssetPaths::locate finds them next to the program, in the install tree or here.
find_program(VIREMO_FFMPEG ffmpeg REQUIRED)
set(VIREMO_BUILD_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(click_dir ${VIREMO_BUILD_ASSETS_DIR}/audio/common/ui)
set(click_source -f lavfi -i "sine=frequency=1500:duration=0.06:sample_rate=44100"
  -af "afade=t=out:st=0.005:d=0.055,volume=0.8" -ac 1 -b:a 64k
  -fflags +bitexact -flags:a +bitexact -map_metadata -1)
add_custom_command(
  OUTPUT ${click_dir}/click1.mp3 ${click_dir}/click1.m4a
  COMMAND ${CMAKE_COMMAND} -E make_directory ${click_dir}
  COMMAND ${VIREMO_FFMPEG} -hide_banner -loglevel error -y ${click_source} -c:a libmp3lame ${click_dir}/click1.mp3
  COMMAND ${VIREMO_FFMPEG} -hide_banner -loglevel error -y ${click_source} -c:a aac ${click_dir}/click1.m4a
  COMMENT "Generating the click sounds"
  VERBATIM)
add_custom_target(click_sounds ALL DEPENDS ${click_dir}/click1.mp3 ${click_dir}/click1.m4a)
add_dependencies(App click_sounds)
target_compile_definitions(App PRIVATE VIREMO_BUILD_DATA_DIR="${CMAKE_BINARY_DIR}")
install(FILES ${click_dir}/click1.mp3 ${click_dir}/click1.m4a DESTINATION share/viremo/assets/audio/common/ui)
