# The page scripts: real JavaScript files under bridge/scripts (and the link opener's click
# script under desktop/scripts), compiled into the core as they are. page_scripts.cpp fills in
# their placeholders at run time.
set(page_script_names
  bridge_object
  message_channel
  message_encoder
  request
  metadata
  bundle
  freeze_prototype
  pattern
  dispatch
  core
  event_initialisation
  path_plugin
  event_plugin
  drag_region)

set(page_script_arguments)
set(page_script_files)
foreach(name IN LISTS page_script_names)
  set(script_file "${CMAKE_CURRENT_SOURCE_DIR}/bridge/scripts/${name}.js")
  list(APPEND page_script_arguments "${name}_js" raw "${script_file}")
  list(APPEND page_script_files "${script_file}")
endforeach()
set(script_file "${CMAKE_CURRENT_SOURCE_DIR}/desktop/scripts/link_opener_click.js")
list(APPEND page_script_arguments link_opener_click_js raw "${script_file}")
list(APPEND page_script_files "${script_file}")

file(MAKE_DIRECTORY "${embedded_dir}/bridge")
add_custom_command(
  OUTPUT "${embedded_dir}/bridge/embedded_scripts.h" "${embedded_dir}/bridge/embedded_scripts.cpp"
  COMMAND kovalin-embed "${embedded_dir}/bridge/embedded_scripts.h"
          "${embedded_dir}/bridge/embedded_scripts.cpp"
          kovalin::bridge::embedded ${page_script_arguments}
  DEPENDS kovalin-embed ${page_script_files}
  COMMENT "Embedding the page scripts"
  VERBATIM)
target_sources(kovalin_core PRIVATE "${embedded_dir}/bridge/embedded_scripts.cpp")
