// Raw blits between buffers with their own row lengths. They do not clip:
// the rectangle must lie inside both buffers, w and h at least 1.
#pragma once
#include <cstdint>

using BlitSrc = const std::uint8_t*;
using BlitDst = std::uint8_t*;

void blit_copy(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
               int dst_pitch);
void blit_or(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
             int dst_pitch);
void blit_transparent(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
                      int dst_pitch);
// Each source row read right to left, mirrored about the whole row.
void blit_mirror(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
                 int dst_pitch);
void blit_translate(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
                    int dst_pitch, const std::uint8_t* table);
// Source pixels first..last stretched onto destination pixels start..end-1,
// transparently. An enlargement may read the byte after last.
void blit_span_scaled(BlitSrc src_row, int first, int last, BlitDst dst_row, int start, int end);
