# Writes a C++ source that holds a compiled resource image as a byte array and registers it as
# the program's resources at static initialisation.
#
#   cmake -DINPUT=<file.res> -DOUTPUT=<file.cpp> -P EmbedResource.cmake
#
# The output is rewritten only when its content changes, so an unchanged image does not cause
# a recompilation.
if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "EmbedResource.cmake needs -DINPUT=<image> and -DOUTPUT=<source>")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "EmbedResource.cmake: ${INPUT} is empty")
endif()
math(EXPR size "${hex_length} / 2")

# Sixteen bytes a line: "0x00, 0x01, ...".
set(bytes "")
set(line_start 0)
while(line_start LESS hex_length)
  string(SUBSTRING "${hex}" ${line_start} 32 line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " line "${line}")
  string(STRIP "${line}" line)
  string(APPEND bytes "    ${line}\n")
  math(EXPR line_start "${line_start} + 32")
endwhile()

get_filename_component(input_name "${INPUT}" NAME)
set(content "// Generated from ${input_name} by EmbedResource.cmake; do not edit.
#include \"platform/win/ResourceTable.h\"

#include <span>

namespace {

// Aligned as a loaded module's resources are, for code that reads them in place.
alignas(4) const unsigned char kImage[${size}] = {
${bytes}};

const win::ProgramResourceRegistrar kRegistrar{std::as_bytes(std::span(kImage))};

} // namespace
")

file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
