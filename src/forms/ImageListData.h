// The pictures of an LCL image list as its form text stores them ("Bitmap = {...}"), and
// writing one picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct ImageListImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // Width * Height pixels, 4 bytes each (red, green, blue, alpha)
};

// Reads the pictures from the lines of an image list's object block ("Bitmap = {...}"). False
// with the reason in error when there is no such data or it does not add up; a list without
// pictures gives true.
bool LoadImageListFromLines(const std::vector<std::string>& block, std::vector<ImageListImage>& images,
                            std::string& error);
// The same from the bytes of the Bitmap value. They start with "Li" (plain) or "Lz" (zlib),
// then count, width and height as 32-bit little-endian numbers; "Lz" has the compressed size
// as a 64-bit number next and the zlib data from byte 22. The pixels of every picture follow
// (inflated) as blue, green, red, alpha.
bool LoadImageListFromBytes(std::string_view data, std::vector<ImageListImage>& images, std::string& error);

// Writes a picture as a 32-bit PNG file. Throws FileError when it cannot be written.
void SaveImageAsPng(const ImageListImage& image, const std::string& fileName);

}  // namespace qavi
