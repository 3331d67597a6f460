# Each layer's headers are reached as "folder/Name.h" from the project's root, but the root itself
# is on no include path: a target gets an include folder of its own in the build tree that holds
# links to its own folders (or single headers) only. A source sees the headers of the targets it
# links and nothing else, so a layer that includes what it does not link fails to compile.

# palvane_layer_headers(<target> <PUBLIC|PRIVATE|INTERFACE> FOLDERS <folder>... FILES <header>...)
# Folders and headers are given from the project's root.
function(palvane_layer_headers target scope)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FOLDERS;FILES")
  # What a target keeps to itself lies apart from what it gives those that link it.
  if(scope STREQUAL "PRIVATE")
    set(root ${PROJECT_BINARY_DIR}/layer-include/${target}-private)
  else()
    set(root ${PROJECT_BINARY_DIR}/layer-include/${target})
  endif()
  foreach(item ${arg_FOLDERS} ${arg_FILES})
    get_filename_component(parent ${root}/${item} DIRECTORY)
    # A folder once given whole is a link into the sources: headers given one by one must not
    # be linked through it, onto themselves.
    if(IS_SYMLINK ${parent})
      file(REMOVE ${parent})
    endif()
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${palvane_root}/${item} ${root}/${item} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
