// Writing a scene as POV-Ray text, as the modeller does: a header with camera
// and lights framed on the scene's extent, the textures, the declared objects
// and then every object, with the scene hooks' export phases at their places.
#pragma once

#include <cstddef>
#include <string>

class CScene;

struct CExportOptions {
    std::string m_source;   // named in the header comment
    int m_width = 640;      // the picture's shape sets the camera's right vector
    int m_height = 480;
};

class CPovExporter {
public:
    // Clears every object's printed mark first, so that each export starts
    // afresh. leftOut, when given, gets the number of objects left out after
    // a script error during their export.
    static std::string Export(CScene &scene, const CExportOptions &options, size_t *leftOut = nullptr);
};
