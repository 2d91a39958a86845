// The render command.
#include "render_command.h"

#include <ostream>
#include <sstream>

#include "command_run.h"
#include "files.h"
#include "host_error.h"
#include "pov_export.h"
#include "povray_render.h"
#include "scene.h"

// Exports the scene to a .pov file beside the picture, then has POV-Ray render it and waits. The
// export records which part wrote which lines, and POV-Ray's messages are explained from that
// record. A failed render becomes a CHostError carrying the explanation; a successful one is
// reported with its messages.
int CRenderCommand::Command(CCommandRun &run)
{
    CRenderRequest request;
    request.m_povray = CPovRayRender::Command(run.Options().m_povray);
    if (request.m_povray.empty())
        throw CUsageError("render needs POV-Ray: name the command line that starts it with --povray \"COMMAND\" or in "
                          "the environment variable PLUGHOST_POVRAY (scripts/plughost sets it to the Linux povray)");
    request.m_picture = run.WillWrite(run.Output(".png"));
    // Explain reads the lines it quotes back from this file, so it must stay unchanged until then.
    request.m_scene = CFiles::ReplaceExtension(request.m_picture, ".pov");
    // An include file kept beside the scene (an Annex object's) is found
    // wherever the picture goes.
    request.m_library = CFiles::Folder(run.ScenePath());
    request.m_width = run.Options().m_width;
    request.m_height = run.Options().m_height;
    // Declared outside the block because Explain needs it after the scene is released; it keeps
    // the writers' names as its own strings.
    CExportLines lines;
    size_t leftOut = 0;
    {
        auto scene = run.LoadScene(run.ScenePath());
        CExportOptions options = run.ExportOptions();
        options.m_lines = &lines;
        CPovExporter::Export(*scene, options, request.m_scene, &leftOut);
    }
    CPovRayRender render;
    render.Start(request);
    const CRenderResult &result = render.Wait();
    std::ostringstream explained;
    result.Explain(explained, &lines);
    if (!result.m_ok) {
        std::string text = explained.str();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        throw CHostError("POV-Ray failed on " + request.m_scene + " (" + result.m_failure + ")" +
                         (text.empty() ? "" : ":\n" + text));
    }
    // Reached only when m_ok is set, so the finished part has already replaced the picture.
    run.Wrote(request.m_picture);
    run.Out() << "render: wrote " << request.m_picture << " (" << request.m_width << " x " << request.m_height
              << ") from " << request.m_scene;
    if (leftOut)
        run.Out() << "; without " << leftOut << " object" << (leftOut == 1 ? "" : "s")
                  << " left out after a script error";
    run.Out() << "\n";
    if (!result.m_messages.empty()) run.Out() << "render: POV-Ray warned:\n" << explained.str();
    return 0;
}
