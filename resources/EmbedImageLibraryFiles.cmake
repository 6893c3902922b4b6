# Turns the image library's configuration files into a C++ source with their exact bytes.
# Called at build time: cmake -DSOURCE_DIR=... -DOUTPUT=... -P EmbedImageLibraryFiles.cmake
set(entries "")
set(arrays "")
set(id 224)
foreach(name magic colors delegates log modules type)
  file(READ "${SOURCE_DIR}/${name}.mgk" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "const char k_${name}[] = {${bytes} 0};\n")
  string(APPEND entries "    {${id}, \"${name}.mgk\", std::string_view(k_${name}, ${size})},\n")
  math(EXPR id "${id} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from resources/imagelibrary/*.mgk; do not edit.
#include \"resources/ImageLibraryFiles.h\"

namespace resources {
namespace {
${arrays}
const ImageLibraryFile kFiles[] = {
${entries}};
}  // namespace

std::span<const ImageLibraryFile> ImageLibraryFiles() { return kFiles; }

}  // namespace resources
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
