// The pictures a form's controls show, read from the form's own data: glyphs (Glyph.Data),
// pictures (Picture.Data), menu item bitmaps and images of the form's image lists by
// ImageIndex. Everything decodes to RGBA; data that does not decode gives no picture.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct LfmComponent;
struct ImageListImage;

struct RgbaPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // rows from the top, 4 bytes a pixel: red, green, blue, alpha
    bool HasAlpha = false;      // the data brings its own transparency
};

// A graphic file by its signature: BMP, ICO/CUR (its largest picture), PNG, JPEG, GIF, TIFF, XPM.
bool DecodeGraphicFile(std::string_view file, RgbaPicture& out);
// A BMP file ("BM"): 1, 4, 8, 16, 24 and 32 bits a pixel, plain, RLE or bit fields. A 32-bit
// picture whose alpha bytes are all 0 is opaque.
bool DecodeBmp(std::string_view file, RgbaPicture& out);
// An icon or cursor file: the picture with the most pixels (then the most colour bits).
bool DecodeIco(std::string_view file, RgbaPicture& out);

// Picture.Data: the graphic's class name (a short string), then its file, mostly after a 32-bit size.
bool DecodePictureData(std::string_view data, RgbaPicture& out);
// Glyph.Data, Bitmap.Data: a bitmap's data, the file after a 32-bit size.
bool DecodeBitmapData(std::string_view data, RgbaPicture& out);

// A picture without alpha of its own gets the colour of its bottom-left pixel as the clear colour.
void MaskCornerColour(RgbaPicture& p);
// Glyph index (0 up, 1 disabled, 2 clicked, 3 down) of numGlyphs glyphs side by side; the
// first one for an index the strip does not have.
RgbaPicture GlyphPart(const RgbaPicture& p, int64_t numGlyphs, int index = 0);

// A Delphi image list ("IL", as the Windows common controls write it): a 28-byte header with
// count and picture size, a bitmap with the pictures side by side in rows, and with the mask
// flag a 1-bit mask bitmap of the same size (set bits are clear). True for a list of no pictures.
bool LoadDelphiImageList(std::string_view data, std::vector<RgbaPicture>& out);

// The image lists of a loaded form ("Li", "Lz" and Delphi's "IL" data), read when first asked for.
class FormImageLists {
public:
    explicit FormImageLists(const LfmComponent& root);
    ~FormImageLists();
    // Image index of the list of that name (the form's TImageList); nullptr when there is none.
    const RgbaPicture* Image(const std::string& list, int64_t index);
    // The form's component of that name (any letter case), nullptr when none.
    const LfmComponent* Component(const std::string& name);

private:
    const LfmComponent& root_;
    std::map<std::string, std::vector<RgbaPicture>> lists_;  // by lower-case name
    std::map<std::string, const LfmComponent*> byName_;       // the first of each lower-case name
    bool indexed_ = false;
};

// The name of the image list whose ImageIndex a component shows: a tool button's tool bar's,
// a menu item's nearest SubMenuImages or its menu's Images, a tab sheet's page control's, a
// button's own Images. Empty when none applies.
std::string ImageListNameFor(const LfmComponent& c);

// The image index a component shows: its own, else that of its Action (as the action link copies it).
int64_t ImageIndexOf(const LfmComponent& c, FormImageLists& lists);
// The picture a component shows from the form's data; false when it shows none.
bool PictureOf(const LfmComponent& c, FormImageLists& lists, RgbaPicture& out);

}  // namespace qavi
