// plughost render SCENE [-o FILE.png]: the scene exported beside the picture
// (FILE with .pov) and rendered by POV-Ray (--povray, else PLUGHOST_POVRAY).
// A failed render names POV-Ray's errors, the lines of the export they point
// at and the object that wrote each; the picture is replaced only by a
// finished one.
#pragma once

class CCommandRun;

class CRenderCommand {
public:
    static int Command(CCommandRun &run);
};
