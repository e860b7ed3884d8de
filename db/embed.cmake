# Writes a C++ source that holds the bytes of IN as the text NAME (used to
# compile the schema and the demo data into the programs).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n" body "${body}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include <string_view>\nnamespace vx {\nstatic const char k${NAME}Bytes[] = {\n${body}'\\0'};\nstd::string_view ${NAME}() { return std::string_view(k${NAME}Bytes, ${size}); }\n}  // namespace vx\n")
