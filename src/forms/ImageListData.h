// The pictures of an LCL image list as its form text stores them ("Bitmap = {...}"), and
// writing one picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qavi {

struct ImageListImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // Width * Height pixels, 4 bytes each (red, green, blue, alpha)
};

// Reads the pictures from the lines of an image list's object block. The data starts with
// "Li" (plain) or "Lz" (zlib), then count, width and height as 32-bit little-endian numbers,
// then every picture's pixels as blue, green, red, alpha. False with the reason in error when
// there is no such data or it does not add up; a list without pictures gives true.
bool LoadImageListFromLines(const std::vector<std::string>& block, std::vector<ImageListImage>& images,
                            std::string& error);

// Writes a picture as a 32-bit PNG file. Throws FileError when it cannot be written.
void SaveImageAsPng(const ImageListImage& image, const std::string& fileName);

}  // namespace qavi
