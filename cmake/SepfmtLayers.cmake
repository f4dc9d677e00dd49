# The parts of the source tree and what each may see. A part may include
# headers of, and link, only itself, the parts it sees and the public header
# (include/). The link arrows are checked here as a layer (or a host room)
# is defined; the #include lines by the layering test (tests/layering).
#
# The plug-in's layers, from the top; each sees every layer below it.
set(SEPFMT_LAYER_ORDER boundary formats engine locale support platform)
# Beside them:
#  resources  the plug-in's string table and dialog templates: generated C that
#             sees only the layout of a resource table (platform/); boundary links it.
#  resgen     the build tool that writes that C: it sees the dialogs' control ids
#             and template names (formats/) and links nothing of the plug-in.
#  host       the host library and sepfmt-export: the public header only,
#             and the host's own rooms below the rest of it, from the top:
#             host_sources  where a report's records come from
#             host_report   the report file's model and parser
#             host_values   the values a report holds
#             host_core     errors, status codes, limits, the reading of a file
#             each of which sees every room below it.
set(SEPFMT_HOST_ROOM_ORDER host_sources host_report host_values host_core)
set(SEPFMT_PART_FOLDERS
    boundary=src/boundary formats=src/formats engine=src/engine locale=src/locale
    support=src/support platform=src/platform resources=resources
    resgen=resources/generator host=host host_sources=host/sources host_report=host/report
    host_values=host/values host_core=host/core)

# sepfmt_part_sees(PART VAR): the parts that PART may see, besides itself.
function(sepfmt_part_sees part var)
  list(FIND SEPFMT_LAYER_ORDER ${part} index)
  list(FIND SEPFMT_HOST_ROOM_ORDER ${part} room)
  if(index GREATER -1)
    math(EXPR below "${index} + 1")
    set(seen)
    list(LENGTH SEPFMT_LAYER_ORDER count)
    if(below LESS count)
      list(SUBLIST SEPFMT_LAYER_ORDER ${below} -1 seen)
    endif()
    if(part STREQUAL "boundary")
      list(APPEND seen resources)
    endif()
  elseif(part STREQUAL "resources")
    set(seen platform)
  elseif(part STREQUAL "resgen")
    set(seen formats)
  elseif(part STREQUAL "host")
    set(seen ${SEPFMT_HOST_ROOM_ORDER})
  elseif(room GREATER -1)
    math(EXPR below "${room} + 1")
    set(seen)
    list(LENGTH SEPFMT_HOST_ROOM_ORDER count)
    if(below LESS count)
      list(SUBLIST SEPFMT_HOST_ROOM_ORDER ${below} -1 seen)
    endif()
  else()
    message(FATAL_ERROR "sepfmt_part_sees: ${part} is no part of the source tree")
  endif()
  set(${var} ${seen} PARENT_SCOPE)
endfunction()

# sepfmt_check_layer_links(PART DEPS...): stops the configuration when the
# layer sepfmt_PART links a layer that PART may not see.
function(sepfmt_check_layer_links part)
  sepfmt_part_sees(${part} seen)
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "^sepfmt_(.+)$" OR dep STREQUAL "sepfmt_interface")
      continue()
    endif()
    set(other ${CMAKE_MATCH_1})
    if(NOT other IN_LIST seen)
      message(FATAL_ERROR "sepfmt_${part} may not link ${dep}: ${part} sees only ${seen}")
    endif()
  endforeach()
endfunction()

# sepfmt_layer_rules(VAR): the checker's --part arguments, NAME=FOLDER:SEEN,...
function(sepfmt_layer_rules var)
  set(rules)
  foreach(entry IN LISTS SEPFMT_PART_FOLDERS)
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 part)
    list(GET pair 1 folder)
    sepfmt_part_sees(${part} seen)
    list(JOIN seen "," seen)
    list(APPEND rules --part "${part}=${folder}:${seen}")
  endforeach()
  set(${var} ${rules} PARENT_SCOPE)
endfunction()
