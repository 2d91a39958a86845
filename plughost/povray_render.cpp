// The render: POV-Ray's command line, the picture's part, and what POV-Ray
// said, read out of its banner and statistics.
#include "povray_render.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <ostream>

#include "files.h"
#include "pov_export.h"
#include "render_process.h"

namespace {

constexpr DWORD WAIT_POLL_MS = 20;
constexpr size_t TAIL_LINES = 5;    // of POV-Ray's output, when it failed without a message plughost knows
constexpr size_t SHOWN_TEXT = 120;  // of a line of the export, quoted in a message

// How POV-Ray's messages begin (after "File 'NAME' line N: ", when it names
// the place): its errors, warnings and the lines that end a failed render.
const char *const kMessageStarts[] = {
    "Parse Error", "Possible Parse Error", "Parse Warning", "Possible Error", "Warning",   "Error",
    "Fatal error", "Render failed",        "Render error",  "Cannot",         "Could not", "Unable",
};

bool starts_with(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// "File 'scene.pov' line 12: Parse Error: ..." or a message without a place.
bool read_message(const std::string &line, CRenderMessage &message)
{
    message = CRenderMessage();
    std::string rest = line;
    const std::string file = "File '", lineWord = "' line ";
    const size_t quoteEnd = line.find(lineWord);
    if (starts_with(line, file) && quoteEnd != std::string::npos) {
        const size_t colon = line.find(": ", quoteEnd);
        if (colon != std::string::npos) {
            message.m_file = line.substr(file.size(), quoteEnd - file.size());
            message.m_line = std::atoi(line.c_str() + quoteEnd + lineWord.size());
            rest = line.substr(colon + 2);
        }
    }
    for (const char *start : kMessageStarts)
        if (starts_with(rest, start)) {
            message.m_text = rest;
            return true;
        }
    return false;
}

// Lines first to last of a file (counted from 1); fewer at its end.
std::vector<std::string> file_lines(const std::string &path, size_t first, size_t last)
{
    std::vector<std::string> lines;
    std::ifstream file(CFiles::FromStartFolder(path), std::ios::binary);
    std::string line;
    for (size_t n = 1; n <= last && std::getline(file, line); ++n)
        if (n >= first) lines.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
    return lines;
}

bool blank_or_comment(const std::string &line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line.compare(first, 2, "//") == 0;
}

std::string part_lines(const CExportLines::CPart &part)
{
    return part.m_first == part.m_last ? "line " + std::to_string(part.m_first)
                                       : "lines " + std::to_string(part.m_first) + " to " + std::to_string(part.m_last);
}

// The line of the export a message names, and who wrote it; when only
// comments of its writer come before it there, POV-Ray found the fault at
// the start of that writer's text, and the text before it is named as well
// (a block left open there shows only here).
void explain_export_line(std::ostream &out, const std::string &scene, size_t line, const CExportLines *lines)
{
    const CExportLines::CPart *part = lines ? lines->Find(line) : nullptr;
    const std::vector<std::string> text = file_lines(scene, part ? part->m_first : line, line);
    if (text.empty()) return;
    const std::string &shown = text.back();
    out << "    line " << line << ": " << shown.substr(0, SHOWN_TEXT) << (shown.size() > SHOWN_TEXT ? " ..." : "")
        << "\n";
    if (!part) return;
    out << "    written by " << part->m_writer << " (" << part_lines(*part) << " of the export)\n";
    bool atStart = true;
    for (size_t i = 0; i + 1 < text.size(); ++i) atStart = atStart && blank_or_comment(text[i]);
    const CExportLines::CPart *before = lines->Before(part);
    if (atStart && before) out << "    after " << before->m_writer << " (" << part_lines(*before) << ")\n";
}

}  // namespace

void CRenderResult::Explain(std::ostream &out, const CExportLines *lines) const
{
    for (const CRenderMessage &message : m_messages) {
        const bool inExport =
            !message.m_file.empty() && CFiles::SameName(CFiles::FileName(message.m_file), CFiles::FileName(m_scene));
        out << "  ";
        if (!message.m_file.empty()) out << (inExport ? m_scene : message.m_file) << ":" << message.m_line << ": ";
        out << message.m_text << "\n";
        if (inExport && message.m_line > 0)
            explain_export_line(out, m_scene, static_cast<size_t>(message.m_line), lines);
    }
}

CPovRayRender::CPovRayRender() = default;

CPovRayRender::~CPovRayRender()
{
    if (m_process) Cancel();
}

std::string CPovRayRender::Command(const std::string &option)
{
    if (!option.empty()) return option;
    const char *variable = std::getenv("PLUGHOST_POVRAY");
    return variable ? variable : "";
}

void CPovRayRender::Start(const CRenderRequest &request)
{
    if (m_process) Cancel();
    static unsigned s_renders = 0;
    m_result = CRenderResult();
    m_result.m_picture = request.m_picture;
    m_result.m_scene = request.m_scene;
    // Its own name for each render, so that two renders of one picture (a
    // render beside a watch) never write into each other's part.
    const std::string run = "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_renders) + ".part";
    m_part = CFiles::ReplaceExtension(request.m_picture, run + ".png");
    // A Windows POV-Ray shows its messages in a window of its own: it writes
    // them to a file as well, which is read with its output.
    m_log = CRenderProcess::IsLinuxProgram(request.m_povray)
                ? ""
                : CFiles::ReplaceExtension(request.m_picture, run + ".txt");
    std::vector<CProgramWord> words = {
        {"+I" + CFiles::FileName(request.m_scene), ""},
        {"+O", m_part},
    };
    if (!request.m_library.empty()) words.push_back({"+L", request.m_library});
    for (const std::string &word :
         {"+W" + std::to_string(request.m_width), "+H" + std::to_string(request.m_height), std::string("+FN"),
          std::string("-D"), std::string("+A0.3"), std::string("Display=off"), std::string("-V")})
        words.push_back({word, ""});
    if (!m_log.empty()) words.push_back({"+GA", m_log});
    m_process = CRenderProcess::Start(request.m_povray, words, CFiles::Folder(request.m_scene));
}

bool CPovRayRender::Running()
{
    if (!m_process) return false;
    if (!m_process->Ended()) return true;
    Finish(false);
    return false;
}

void CPovRayRender::Cancel()
{
    if (!m_process) return;
    m_process->Kill();
    Finish(true);
}

const CRenderResult &CPovRayRender::Wait()
{
    while (Running()) Sleep(WAIT_POLL_MS);
    return m_result;
}

void CPovRayRender::Finish(bool cancelled)
{
    const int code = m_process->ExitCode();
    m_result.m_output = m_process->Output();
    m_process.reset();
    if (!m_log.empty() && CFiles::Exists(m_log)) {
        m_result.m_output += CFiles::Read(m_log);
        DeleteFileA(CFiles::FromStartFolder(m_log).c_str());
    }
    m_result.m_messages = Messages(m_result.m_output);
    m_result.m_cancelled = cancelled;
    const std::string part = CFiles::FromStartFolder(m_part);
    const bool drawn = CFiles::Exists(m_part);
    if (cancelled) {
        m_result.m_failure = "cancelled";
    } else if (code != 0) {
        m_result.m_failure = code < 0 ? "ended without an exit code" : "exit code " + std::to_string(code);
    } else if (!drawn) {
        m_result.m_failure = "it wrote no picture";
    } else if (!MoveFileExA(part.c_str(), CFiles::FromStartFolder(m_result.m_picture).c_str(),
                            MOVEFILE_REPLACE_EXISTING)) {
        m_result.m_failure =
            "cannot replace " + m_result.m_picture + " (error " + std::to_string(GetLastError()) + ")";
    } else {
        m_result.m_ok = true;
    }
    if (drawn && !m_result.m_ok) DeleteFileA(part.c_str());
    if (m_result.m_ok || cancelled || !m_result.m_messages.empty()) return;
    // A failure in words plughost does not know: the end of what was said.
    const std::vector<std::string> lines = lines_of(m_result.m_output);
    std::vector<std::string> tail;
    for (auto line = lines.rbegin(); line != lines.rend() && tail.size() < TAIL_LINES; ++line)
        if (!line->empty()) tail.insert(tail.begin(), *line);
    for (const std::string &line : tail) m_result.m_messages.push_back({line, "", 0});
}

std::vector<CRenderMessage> CPovRayRender::Messages(const std::string &output)
{
    const std::vector<std::string> lines = lines_of(output);
    // The banner and the options end at POV-Ray's first "==== [Parsing...]"
    // rule; without one, every line is read.
    size_t first = 0;
    while (first < lines.size() && !starts_with(lines[first], "==== [")) ++first;
    if (first == lines.size()) first = 0;
    std::vector<CRenderMessage> messages;
    bool continues = false;  // the line before was a message's
    CRenderMessage place;    // "File: a.pov  Line: 3" names the place of the next message
    const std::string file = "File: ", lineWord = "  Line: ";
    for (size_t i = first; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        CRenderMessage message;
        const size_t at = line.find(lineWord);
        if (continues && line.size() > 1 && line[0] == ' ' && line[1] != ' ') {
            messages.back().m_text += line;
        } else if (read_message(line, message)) {
            if (message.m_file.empty()) message.m_file = place.m_file, message.m_line = place.m_line;
            place = CRenderMessage();
            messages.push_back(message);
            continues = true;
        } else {
            if (starts_with(line, file) && at != std::string::npos)
                place.m_file = line.substr(file.size(), at - file.size()),
                place.m_line = std::atoi(line.c_str() + at + lineWord.size());
            continues = false;
        }
    }
    return messages;
}
