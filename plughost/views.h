// The four views of a scene: top, front, side and three-quarter, fitted to
// the scene's extent, with grid, axes, one colour and a name per object, and
// the solid meshes shaded under the wireframes.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "geometry.h"

class CViews {
public:
    static constexpr int WIDTH = 1000;
    static constexpr int HEIGHT = 1040;
    // Draws onto a canvas of WIDTH x HEIGHT.
    static void Draw(const std::vector<CObjectGeometry> &geometry, const std::string &title, CCanvas &canvas);
    // The colour of the object at that position in the scene.
    static CColour ObjectColour(size_t index);
};
