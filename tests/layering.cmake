# Fails when a lower folder includes a header of a higher one: the folder
# tree is the dependency graph, and the UI folders stand on the foundation.
# Among the UI folders, each includes only those before it: the pages of
# optimize/ stand on the page contract of pages/, and the properties dialog
# on both. entry/errors is the error model every folder raises through: a
# target of its own below everything, only kept beside the entry it belongs to.
#   cmake -DROOT=<source folder> -P layering.cmake

cmake_policy(SET CMP0057 NEW) # IN_LIST in script mode

set(lower krn log dunemere serverlibs sharedsource resources)
set(higher pages optimize configdialog entry)

# The folders a folder may not include: every higher one for a lower folder,
# the ones after it for a higher folder.
function(forbidden_for folder out)
  if(folder IN_LIST lower)
    set(${out} ${higher} PARENT_SCOPE)
    return()
  endif()
  list(FIND higher ${folder} at)
  math(EXPR next "${at} + 1")
  list(LENGTH higher count)
  set(after "")
  if(next LESS count)
    list(SUBLIST higher ${next} -1 after)
  endif()
  set(${out} ${after} PARENT_SCOPE)
endfunction()

set(violations "")
foreach(folder ${lower} ${higher})
  forbidden_for(${folder} forbidden)
  if(NOT forbidden)
    continue()
  endif()
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      foreach(up ${forbidden})
        if(line MATCHES "\"${up}/" AND NOT line MATCHES "\"entry/errors/")
          file(RELATIVE_PATH shown "${ROOT}" "${source}")
          list(APPEND violations "${shown}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "folders include folders above them:\n  ${text}")
endif()
