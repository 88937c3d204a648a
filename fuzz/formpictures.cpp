// libFuzzer target: graphic data of glyphs and pictures (BMP, icons, PNG and the rest) and
// image list data decode or fail cleanly; a decoded picture always has its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "forms/ImageListData.h"
#include "viewer/FormPictures.h"

namespace {

void CheckWhole(const qavi::RgbaPicture& p) {
    if (p.Width <= 0 || p.Height <= 0 || p.Rgba.size() != size_t(p.Width) * size_t(p.Height) * 4) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    qavi::RgbaPicture p;
    if (qavi::DecodeGraphicFile(in, p)) {
        CheckWhole(p);
        qavi::MaskCornerColour(p);
        CheckWhole(qavi::GlyphPart(p, size % 5));
    } else if (!p.Rgba.empty()) {
        std::abort();
    }
    if (qavi::DecodePictureData(in, p)) CheckWhole(p);
    if (qavi::DecodeBitmapData(in, p)) CheckWhole(p);
    std::vector<qavi::RgbaPicture> delphi;
    if (qavi::LoadDelphiImageList(in, delphi))
        for (const auto& d : delphi) CheckWhole(d);
    std::vector<qavi::ImageListImage> images;
    std::string error;
    if (qavi::LoadImageListFromBytes(in, images, error)) {
        for (const auto& img : images)
            if (img.Rgba.size() != size_t(img.Width) * size_t(img.Height) * 4) std::abort();
    } else if (error.empty() || !images.empty()) {
        std::abort();
    }
    return 0;
}
