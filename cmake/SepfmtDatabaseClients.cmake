# The database clients that sepfmt-export reads a report's rows through.
# Each is AUTO (built in when its library is found), ON (the library is
# required) or OFF; the outcome is SEPFMT_HAVE_SQLITE, SEPFMT_HAVE_POSTGRES and
# SEPFMT_HAVE_ODBC (unixODBC, whose drivers reach MariaDB, SQL Server, ...).
set(SEPFMT_WITH_SQLITE AUTO CACHE STRING "Read report data from SQLite: AUTO, ON or OFF")
set(SEPFMT_WITH_POSTGRES AUTO CACHE STRING "Read report data from PostgreSQL: AUTO, ON or OFF")
set_property(CACHE SEPFMT_WITH_SQLITE PROPERTY STRINGS AUTO ON OFF)
set(SEPFMT_WITH_ODBC AUTO CACHE STRING "Read report data through ODBC drivers: AUTO, ON or OFF")
set_property(CACHE SEPFMT_WITH_POSTGRES PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE SEPFMT_WITH_ODBC PROPERTY STRINGS AUTO ON OFF)

# sepfmt_database_client(OPTION PACKAGE RESULT): finds PACKAGE as OPTION
# says; RESULT is ON when the client is built in.
function(sepfmt_database_client option package result)
  string(TOUPPER "${${option}}" choice)
  if(choice STREQUAL "OFF")
    set(found OFF)
  elseif(choice STREQUAL "ON")
    find_package(${package} REQUIRED)
    set(found ON)
  elseif(choice STREQUAL "AUTO")
    find_package(${package} QUIET)
    set(found ${${package}_FOUND})
  else()
    message(FATAL_ERROR "${option} is AUTO, ON or OFF, not \"${${option}}\"")
  endif()
  if(found)
    set(found ON)
  else()
    set(found OFF)
  endif()
  message(STATUS "${option}=${${option}}: ${package} client built in: ${found}")
  set(${result} ${found} PARENT_SCOPE)
endfunction()

set(SEPFMT_HAVE_SQLITE OFF)
set(SEPFMT_HAVE_POSTGRES OFF)
set(SEPFMT_HAVE_ODBC OFF)
if(SEPFMT_BUILD_HOST)
  sepfmt_database_client(SEPFMT_WITH_SQLITE SQLite3 SEPFMT_HAVE_SQLITE)
  sepfmt_database_client(SEPFMT_WITH_POSTGRES PostgreSQL SEPFMT_HAVE_POSTGRES)
  sepfmt_database_client(SEPFMT_WITH_ODBC ODBC SEPFMT_HAVE_ODBC)
endif()
