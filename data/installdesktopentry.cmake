# Run by cmake --install: writes the applications-menu launcher with the
# installed program's full path in its Exec key.
set(exec "${CMAKE_INSTALL_PREFIX}/${KITCHORA_BINDIR}/kitchora")
# Inside the quotes of an Exec argument, backslash, double quote, backtick
# and dollar take a backslash and "%" is doubled; then the string escaping
# of the file doubles every backslash.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
file(READ "${KITCHORA_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@KITCHORA_EXEC@" "\"${exec}\"" entry "${entry}")
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KITCHORA_DATADIR}/applications")
file(MAKE_DIRECTORY "${dest}")
message(STATUS "Installing: ${dest}/kitchora.desktop")
file(WRITE "${dest}/kitchora.desktop" "${entry}")
