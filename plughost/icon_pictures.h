// The toolbar pictures of the object types, as PNG files, so that a type's
// picture can be looked at before the modeller shows it (plughost info
// --icons FOLDER). A type gives its picture by fnGetBitmap (a bitmap the
// host owns afterwards: Nightjar's, drawn from the script's icon) or by the
// number of a bitmap resource in its library (bitmapId).
#pragma once

#include <iosfwd>
#include <string>

class CPluginSet;

class CIconPictures {
public:
    // How many times larger than the 16 x 16 original the pictures are drawn.
    static constexpr int SCALE = 8;
    // Writes FOLDER/NAME.png for every type (the folder is made when it is
    // missing), one line each to out; a type without a picture is said so.
    static void Write(const CPluginSet &plugins, const std::string &folder, std::ostream &out);
};
