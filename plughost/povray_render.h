// Rendering an export with POV-Ray in the background, for the render
// command, the watch command and the editor's picture: started, polled
// without waiting, cancelled when a newer change comes, or waited for. The
// POV-Ray is the user's command line (--povray, else PLUGHOST_POVRAY): on
// Windows a Windows program, under wine also the Linux one (/usr/bin/povray).
// The picture is written whole: POV-Ray writes a part beside it, which
// replaces the picture only when the render succeeded, so that a viewer never
// finds the picture missing or half written.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CExportLines;
class CRenderProcess;

struct CRenderRequest {
    std::string m_povray;   // the command line that starts POV-Ray
    std::string m_scene;    // the export, a .pov file; POV-Ray runs in its folder
    std::string m_picture;  // the PNG
    std::string m_library;  // put on POV-Ray's library path (+L) when not empty: the scene file's folder
    int m_width = 640;
    int m_height = 480;
};

// One message of POV-Ray's (its continuation lines joined), with the file and
// line it names, if any.
struct CRenderMessage {
    std::string m_text;  // as POV-Ray says it, without the file and line
    std::string m_file;  // as POV-Ray names it; empty when it names none
    int m_line = 0;
};

struct CRenderResult {
    bool m_ok = false;  // POV-Ray ended well and the picture was replaced
    bool m_cancelled = false;
    std::string m_picture;                   // the picture (the request's), whether or not it was replaced
    std::string m_scene;                     // the export (the request's)
    std::string m_failure;                   // when not m_ok: why, in a few words ("exit code 1", "cancelled")
    std::vector<CRenderMessage> m_messages;  // POV-Ray's errors and warnings, in order
    std::string m_output;                    // all that POV-Ray wrote

    // POV-Ray's messages for a reader, each with the line
    // of the export it names and the part of plughost's export that wrote
    // it, when lines is given (see CExportLines). One line each, indented.
    void Explain(std::ostream &out, const CExportLines *lines = nullptr) const;
};

class CPovRayRender {
public:
    CPovRayRender();
    ~CPovRayRender();  // a render still running is cancelled
    CPovRayRender(const CPovRayRender &) = delete;
    CPovRayRender &operator=(const CPovRayRender &) = delete;

    // The POV-Ray command line: option when not empty, else the environment
    // variable PLUGHOST_POVRAY; empty when neither names one.
    static std::string Command(const std::string &option);

    // Starts a render (cancelling one still running). CHostError when POV-Ray
    // cannot be started.
    void Start(const CRenderRequest &request);
    // Whether the render goes on; never waits. Once false, Result() is ready.
    bool Running();
    // Ends the render at once; the picture stays as it was.
    void Cancel();
    // Waits until the render has ended; its result.
    const CRenderResult &Wait();
    // The result of the last render that ended.
    const CRenderResult &Result() const { return m_result; }

    // POV-Ray's errors and warnings in what it wrote: the lines after its
    // banner that say what went wrong, each with its continuation lines and
    // the place it names before it ("File 'a.pov' line 3: ...") or on the
    // line before it ("File: a.pov  Line: 3", in its message file).
    static std::vector<CRenderMessage> Messages(const std::string &output);

private:
    void Finish(bool cancelled);

    std::string m_part;  // the picture POV-Ray writes, beside the request's
    std::string m_log;   // a Windows POV-Ray's messages (+GA), beside it; empty for a Linux one
    std::unique_ptr<CRenderProcess> m_process;
    CRenderResult m_result;
};
