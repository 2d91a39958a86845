// The panel command: one object's panel shown in a window of plughost's,
// the actions done on it, pictures of it and of the dialogs it opened.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CCommandRun;
class CScene;

struct CPanelRequest {
    std::string m_object;                // the object whose panel is shown
    std::vector<std::string> m_actions;  // as written on the command line
    std::string m_shot;                  // FILE.png, or empty
};

class CPanelCommand {
public:
    // Shows the panel, does the actions and writes the pictures; the scene
    // then holds what the actions changed. CActionError (exit 2) for bad
    // input, CHostError for a plug-in answer plughost cannot use.
    static void Run(CScene &scene, const CPanelRequest &request, std::ostream &out);
    // plughost panel SCENE OBJECT [ACTION...] [--shot FILE.png] [-o SCENE_OUT]
    static int Command(CCommandRun &run);
    // plughost edit SCENE [OBJECT] [ACTION...] [--shot FILE.png] [-o SCENE_OUT]:
    // the editor window; with actions or --shot it does them and ends,
    // without them it is the user's until closed.
    static int Edit(CCommandRun &run);
    // Whether an edit command line leaves the window to the user.
    static bool EditIsInteractive(const std::vector<std::string> &arguments, const std::string &shot);
};
