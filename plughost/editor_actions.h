// The editor's own actions (panel_actions.h): waiting for the live
// workbench's reload or render, a picture of the whole window, a menu item
// chosen. The command's action runner starts them and asks, turn by turn,
// whether a wait is over, so that the window goes on working meanwhile.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "action_runner.h"
#include "window_picture.h"

class CEditorWindow;

class CEditorActions : public CActionRunner::CWindowActions {
public:
    explicit CEditorActions(CEditorWindow &editor) : m_editor(editor) {}

    void Start(const CAction &action) override;
    bool Pending() override;

    // The shot: pictures, with their files, for the command to write.
    const std::vector<std::pair<std::string, CWindowPicture>> &Pictures() const { return m_pictures; }

    // How long wait: waits before the actions stop.
    static constexpr DWORD WAIT_MS = 60000;

private:
    void ChooseMenuItem(const CAction &action);

    CEditorWindow &m_editor;
    CAction m_waiting;
    bool m_pending = false;
    size_t m_from = 0;
    DWORD m_since = 0;
    std::vector<std::pair<std::string, CWindowPicture>> m_pictures;
};
