# The song file fixtures: annotated hex (fixtures/*.hex) turned into the binary files they
# describe, in build/tests/files/fixtures. Included by tests/files and, in the thread
# configuration, for the vlmtool tests that read them.
set(VLM_FILE_FIXTURES minimal_song song_with_tracks song_without_sections song_first_tag_tracks)
set(fixture_dir ${CMAKE_BINARY_DIR}/tests/files/fixtures)
set(fixture_files)
foreach(name IN LISTS VLM_FILE_FIXTURES)
  set(out ${fixture_dir}/${name}.bin)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${fixture_dir}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/files/hex_to_bin.py
            ${PROJECT_SOURCE_DIR}/tests/files/fixtures/${name}.hex ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/files/fixtures/${name}.hex ${PROJECT_SOURCE_DIR}/tests/files/hex_to_bin.py
    COMMENT "Song file fixture ${name}")
  list(APPEND fixture_files ${out})
endforeach()
add_custom_target(vlm_file_fixtures ALL DEPENDS ${fixture_files})
