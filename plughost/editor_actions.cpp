// The editor's actions on its window.
#include "editor_actions.h"

#include "editor_window.h"
#include "live_editor.h"
#include "panel_controls.h"
#include "panel_host.h"

namespace {

// A menu item's text as compared: as a control's caption, without the shortcut after a tab.
std::string item_name(const std::string &text)
{
    // Without a tab, find gives npos and the whole text is kept; "Save\tCtrl+S" becomes "Save".
    return CControls::Plain(text.substr(0, text.find('\t')));
}

// The command id of the item of that name in the menu or its submenus; -1: none.
int find_item(HMENU menu, const std::string &name)
{
    // Goes depth first in menu order, and the first match wins. An entry that opens a submenu is
    // searched but never matched by its own caption.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, i)) {
            const int found = find_item(sub, name);
            if (found >= 0) return found;
        } else if (item_name(text) == name) {
            return static_cast<int>(GetMenuItemID(menu, i));
        }
    }
    return -1;
}

}  // namespace

void CEditorActions::Start(const CAction &action)
{
    // Shot and Menu are dealt with here at once. A wait only notes what it waits for, and Pending
    // then has to be polled until it returns false or throws.
    switch (action.m_verb) {
    case ActionVerb::Shot:
        settle_windows([this] { m_editor.Refresh(); });
        m_pictures.emplace_back(action.m_target, CWindowPicture::Take(m_editor.Window(), true));
        return;
    case ActionVerb::Menu: ChooseMenuItem(action); return;
    default: break;
    }
    CLiveEditor *live = m_editor.Live();
    if (!live) throw CActionError(action.m_text + ": the editor has no live workbench (--live, File > Live workbench)");
    if (action.m_target == "reload") {
        // Remembers the count so far: if 2 reloads have happened, the wait is over once the count
        // passes 2. An earlier reload does not satisfy it.
        m_from = live->Reloads();
    } else if (action.m_target == "scene") {
        m_from = live->SceneLoads();
    } else if (action.m_target == "render") {
        // Fails right away instead of letting the wait run into its time limit.
        if (!live->RenderAvailable())
            throw CActionError(action.m_text + ": the editor cannot render: " + live->RenderUnavailable());
        m_from = live->Pictures();
    } else {
        throw CActionError(action.m_text + ": wait is for reload, scene or render");
    }
    m_waiting = action;
    m_pending = true;
    m_since = GetTickCount();
}

bool CEditorActions::Pending()
{
    if (!m_pending) return false;
    // Start sets m_pending only after it has found a live workbench, and this dereference relies
    // on that.
    const CLiveEditor &live = *m_editor.Live();
    const std::string &what = m_waiting.m_target;
    // A render needs a new picture that is also current; a newer one that is already out of date
    // keeps the wait going.
    const bool done = what == "reload"  ? live.Reloads() > m_from
                      : what == "scene" ? live.SceneLoads() > m_from
                                        : live.Pictures() > m_from && live.PictureCurrent();
    // Success is tested first, so a result seen only after the time limit still counts.
    if (done) {
        m_pending = false;
        return false;
    }
    if (m_waiting.m_target == "render" && !live.RenderFailure().empty()) {
        // Cleared before the throw, so that the next poll does not raise the same error again.
        m_pending = false;
        throw CActionError(m_waiting.m_text + ": POV-Ray failed: " + live.RenderFailure());
    }
    if (GetTickCount() - m_since > WAIT_MS) {
        m_pending = false;
        throw CActionError(m_waiting.m_text + ": nothing came within " + std::to_string(WAIT_MS / 1000) + " seconds");
    }
    return true;
}

void CEditorActions::ChooseMenuItem(const CAction &action)
{
    const int id = find_item(GetMenu(m_editor.Window()), item_name(action.m_target));
    if (id < 0) throw CActionError(action.m_text + ": the editor's menu has no item \"" + action.m_target + "\"");
    UINT state = GetMenuState(GetMenu(m_editor.Window()), static_cast<UINT>(id), MF_BYCOMMAND);
    if (state & (MF_GRAYED | MF_DISABLED)) throw CActionError(action.m_text + ": the menu item is disabled");
    // Posted rather than sent, so this returns before the command runs and a dialog it opens
    // cannot block the action.
    PostMessageA(m_editor.Window(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}
