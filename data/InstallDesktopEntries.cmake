# SPDX-License-Identifier: GPL-3.0-or-later
# Runs while installing: writes the two menu entries with the installed
# programs' full paths, quoted as the Desktop Entry Exec key requires, and
# installs them (so they are listed in install_manifest.txt).

# One argument of an Exec line, as it stands in the file.
function(kr_exec_argument text out)
  set(arg "${text}")
  string(REGEX MATCH "[ \t\n\"'\\\\><~|&;$*?#()`]" reserved "${arg}")
  if(reserved OR arg STREQUAL "")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "%" "%%" arg "${arg}")
  string(REPLACE "\\" "\\\\" arg "${arg}")  # the escaping of every string value
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

if(IS_ABSOLUTE "${KR_BINDIR}")
  set(bindir "${KR_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${KR_BINDIR}")
endif()
kr_exec_argument("${bindir}/kestrune" KESTRUNE_EXEC)
kr_exec_argument("${bindir}/tamblor" TAMBLOR_EXEC)
set(KESTRUNE_TRYEXEC "${bindir}/kestrune")
set(TAMBLOR_TRYEXEC "${bindir}/tamblor")
string(REPLACE "\\" "\\\\" KESTRUNE_TRYEXEC "${KESTRUNE_TRYEXEC}")
string(REPLACE "\\" "\\\\" TAMBLOR_TRYEXEC "${TAMBLOR_TRYEXEC}")

foreach(app Kestrune Tamblor)
  configure_file("${KR_DATA_SOURCE}/net.ondrevik.${app}.desktop.in"
                 "${KR_DATA_BINARY}/installed/net.ondrevik.${app}.desktop" @ONLY)
  if(IS_ABSOLUTE "${KR_DATADIR}")
    set(destination "${KR_DATADIR}/applications")
  else()
    set(destination "${CMAKE_INSTALL_PREFIX}/${KR_DATADIR}/applications")
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE
       FILES "${KR_DATA_BINARY}/installed/net.ondrevik.${app}.desktop")
endforeach()
