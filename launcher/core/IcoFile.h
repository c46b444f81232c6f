// SPDX-License-Identifier: GPL-3.0-or-later
// Windows icon files (.ico) written from images: the programs' icons for the
// Windows build, drawn at build time (data/make_icons.cpp).
#pragma once

#include "IconReaders.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kr {

// An .ico file of the images, in the order given, each of 1 to 256 pixels a
// side: an image with png bytes is stored as them (as Windows keeps its
// 256 x 256 images; its width and height say their size), any other as 32
// bits a pixel with its alpha (a BMP's info header, rows from the bottom)
// and the mask older readers want, set where a pixel is fully transparent.
// std::invalid_argument for a size outside that range or pixels that do not
// fill it.
std::string EncodeIco(const std::vector<IconImage>& images);

// The low 16 or all 32 bits of v appended to out, least significant byte
// first, as icon files keep their numbers.
void PutLittle16(std::string& out, std::uint32_t v);
void PutLittle32(std::string& out, std::uint32_t v);

}  // namespace kr
