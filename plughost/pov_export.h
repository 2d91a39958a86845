// Writing a scene as POV-Ray text, as the modeller does: a header with camera
// and lights framed on the scene's extent, the textures, the declared objects
// and then every object, with the scene hooks' export phases at their places.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CScene;
struct CBox;

// The most POV-Ray text one object (fnPrint with fnPostPrint) or one export
// phase of the scene hooks may send: far beyond any object's (a mesh of a
// million triangles is some 100 MB). Only one such piece is held at a time
// (an object is left out whole after a script error); the export goes to the
// sink piece by piece, so the scene as a whole has no limit.
constexpr size_t MAX_OBJECT_TEXT = 256u << 20;

// Which part of the export wrote each of its lines: an object's fnPrint or
// fnPostPrint, a scene hook's export phase, or plughost itself; so that a
// message about a line of the export (POV-Ray's) can name the object.
class CExportLines {
public:
    struct CPart {
        size_t m_first = 0, m_last = 0;  // lines, counted from 1; both included
        std::string m_writer;            // "fnPrint of Box1 (type Box)", "plughost", ...
    };
    // The next count lines come from writer.
    void Add(size_t count, const std::string &writer);
    // The part that holds line, or null past the export's end.
    const CPart *Find(size_t line) const;
    // The part before part, or null for the first.
    const CPart *Before(const CPart *part) const;

private:
    std::vector<CPart> m_parts;
};

struct CExportOptions {
    std::string m_source;   // named in the header comment
    int m_width = 640;      // the picture's shape sets the camera's right vector
    int m_height = 480;
    size_t m_objectText = MAX_OBJECT_TEXT;
    // What the camera frames when the caller has it already (the objects'
    // geometry collected for the views); else every object is asked for its
    // wireframe's extent.
    const CBox *m_drawn = nullptr;
    CExportLines *m_lines = nullptr;  // when given, filled with who wrote which lines
};

// Where the export's text goes, piece by piece as it is made.
class CExportSink {
public:
    virtual ~CExportSink() = default;
    // CHostError when the text cannot be taken.
    virtual void Write(const char *text, size_t length) = 0;
};

class CPovExporter {
public:
    // Clears every object's printed mark first, so that each export starts
    // afresh. leftOut, when given, gets the number of objects left out after
    // a script error during their export. CHostError when a plug-in's text
    // could not be taken (its output failed or went beyond m_objectText); the
    // sink then holds a part.
    static void Export(CScene &scene, const CExportOptions &options, CExportSink &sink, size_t *leftOut = nullptr);
    // The export written to a file, whole or not at all (see CPartFile).
    static void Export(CScene &scene, const CExportOptions &options, const std::string &path, size_t *leftOut = nullptr);
    // The whole export as one text (for tests and the benchmark).
    static std::string Export(CScene &scene, const CExportOptions &options, size_t *leftOut = nullptr);
};
