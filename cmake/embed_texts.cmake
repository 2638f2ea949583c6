# Turns resources/texts.txt into a C++ source holding the file's bytes.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR bytes "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUTPUT}
"// Generated from resources/texts.txt; do not edit.\n#include <cstddef>\n#include <string_view>\nnamespace zor {\nstatic const unsigned char kData[] = {${body}0};\nstd::string_view BuiltinTextTableData() { return {reinterpret_cast<const char*>(kData), ${bytes}}; }\n}\n")
