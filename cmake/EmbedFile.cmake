# A file's bytes built into `target`: `symbol` (const unsigned char[]) and
# `symbol`_size in namespace vpc, made again when the file changes.
function(qz_embed_file target generated_dir source symbol)
  file(READ ${source} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  file(CONFIGURE OUTPUT ${generated_dir}/${symbol}.cpp CONTENT
"// Made by the build from ${source}.
#include <cstddef>
namespace vpc {
extern const unsigned char ${symbol}[];
extern const std::size_t ${symbol}_size;
const unsigned char ${symbol}[] = {
${bytes}0};
const std::size_t ${symbol}_size = ${size};
}  // namespace vpc
" @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  target_sources(${target} PRIVATE ${generated_dir}/${symbol}.cpp)
endfunction()

# What the captions bring along: the English table and the font kit.
function(qz_caption_assets target generated_dir)
  qz_embed_file(${target} ${generated_dir} ${PROJECT_SOURCE_DIR}/assets/captions/en.tsv kEnglishCaptionTable)
  qz_embed_file(${target} ${generated_dir} ${PROJECT_SOURCE_DIR}/assets/fontkit/QZ.FNT kCaptionFont)
endfunction()
