// Pictures of project entries: icons from ".ico" files and Windows executables, and the
// 32 x 32 PNG that an entry keeps.
#pragma once

#include <stdexcept>
#include <string>

namespace qavi {

// Raised for an icon file that cannot be read; what() is German.
struct IconError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The image of an icon file that fits 32 x 32 best, as PNG. Throws IconError.
std::string IconBestImage(const std::string& icoBytes);
// The same for the first icon group of a Windows executable; "" when it has none or is no
// executable that can be read.
std::string ExeIconBestImage(const std::string& exeBytes);
// Loads a picture file for the entry dialog: ".exe" through ExeIconBestImage, anything else as
// an icon. Throws IconError (also for an executable without icon).
std::string LoadIconPicture(const std::string& fileName);

// The entry's picture from any decodable image: drawn at the top left of a 32 x 32 RGB
// picture on white (a larger image is first scaled down to fit), as PNG. "" when the bytes do
// not decode.
std::string MakeEntryPicture(const std::string& imageBytes);

// Width and height of decodable image bytes; false when they do not decode.
bool PictureSize(const std::string& imageBytes, int& width, int& height);

}  // namespace qavi
