// SPDX-License-Identifier: GPL-3.0-or-later
// Windows icon files (.ico) written from images: the programs' icons for the
// Windows build, drawn at build time (data/make_icons.cpp).
#pragma once

#include "IconReaders.h"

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

}  // namespace kr
