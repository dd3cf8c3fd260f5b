# The door is built in layers, ground first; a file includes only its own folder and the folders
# below it, never one beside or above. The platform is four rooms under its bundle, each a layer of
# its own: platform/system/, then platform/terminal/ and platform/line/ side by side, then
# platform/attach/; the files of platform/ itself are the bundle.
# Run as: cmake -DSOURCE_DIR=<checkout>/src -P CheckLayers.cmake
set(LAYERS platform/system "platform/terminal platform/line" platform/attach platform core console
           "sysop directory failure" startup commands)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: give -DSOURCE_DIR=<the src folder>")
endif()

string(REPLACE ";" " < " LAYER_ORDER "${LAYERS}")

# The rank of each folder; folders of one rank stand side by side and may not include each other.
set(rank 0)
foreach(layer IN LISTS LAYERS)
  separate_arguments(folders UNIX_COMMAND "${layer}")
  foreach(folder IN LISTS folders)
    set(RANK_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
set(RANK_main.cpp ${rank})

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^platform/[^/]+/|^[^/]+" own "${source}")
  string(REGEX REPLACE "/$" "" own "${own}")
  if(NOT DEFINED RANK_${own})
    message(SEND_ERROR "${source}: the folder ${own} is no layer of the door (add it to cmake/CheckLayers.cmake)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^platform/[^/]+/|^[^/]+" folder "${included}")
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(folder STREQUAL own)
      continue()
    endif()
    if(NOT DEFINED RANK_${folder})
      message(SEND_ERROR "${source} includes \"${included}\", which is in no layer of the door")
      math(EXPR faults "${faults} + 1")
    elseif(RANK_${folder} EQUAL RANK_${own})
      message(SEND_ERROR "${source} includes \"${included}\": ${folder}/ stands beside ${own}/, and folders side by side never include each other (layers, ground first: ${LAYER_ORDER})")
      math(EXPR faults "${faults} + 1")
    elseif(NOT RANK_${folder} LESS RANK_${own})
      message(SEND_ERROR "${source} includes \"${included}\": ${folder}/ is not below ${own}/ (layers, ground first: ${LAYER_ORDER})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files include only folders below their own")
