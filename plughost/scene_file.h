// Scene files: JSON that plughost writes and a person can write by hand.
//
//   { "format": "plughost-scene-1",
//     "browse": "C:\\models\\part.inc",          answer to fnBrowseFile (optional)
//     "camera": { "location": [x,y,z], "look_at": [x,y,z], "angle": 40 },   (optional)
//     "textures": [ { "name": "Red", "pov": "pigment { color rgb <1,0,0> }" } ],
//     "objects": [ { "type": "Box", "id": "0123456789abcdef", "name": "Box1",
//                    "scale": [1,1,1], "rotate": [0,0,0], "translate": [0,0,0],
//                    "texture": "Red", "declare": true,
//                    "values": { "101": 0.5 },    control id -> value, through fnValueChanged
//                    "data": "AQAAAA==" } ] }     base64 of the stored data
//
// Only "type" is needed for an object: one without "data" is new (fnInit),
// one with it is loaded (fnLoad).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CScene;

class CSceneFile {
public:
    // Fills the scene from a file's text; source names the file in messages.
    static void Load(const std::string &text, const std::string &source, CScene &scene);
    // The scene as a file's text. Every object's stored data is checked, so
    // nothing is returned when one disagrees with its announced size. The
    // blocks, when asked for, receive each object's name and stored data.
    static std::string Save(CScene &scene,
                            std::vector<std::pair<std::string, std::vector<uint8_t>>> *blocks = nullptr);

    static std::string Encode(const std::vector<uint8_t> &data);
    // False, with the position of the first bad character, when text is not base64.
    static bool Decode(const std::string &text, std::vector<uint8_t> &data, size_t &badAt);
};
