// Shows scene objects' panels inside a window of plughost's, the way the
// modeller does, by either of the two routes a type may take:
//  - template: fnGetDialog gives an in-memory dialog template; the panel is
//    made from it as a child dialog with plughost's own dialog procedure,
//    which hands every message to the type's fnDialogProc and keeps the
//    dialog manager's default handling. Number fields are plughost's to run:
//    fnGetControlInfo says which edit fields hold numbers and describes them,
//    and leaving such a field hands the number to fnValueChanged;
//  - panel object: fnCreatePanel(parent) makes the plug-in's own panel, whose
//    window is the new child dialog of the parent; fnAttachPanel moves it from
//    object to object, fnFreePanel ends it.
// The object shown is the current one: fnNotify(1) before its panel shows it,
// fnNotify(2) when another one is shown or the panels close.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host_blocks.h"

class CScene;
struct CObjectType;
struct CSceneObject;

enum class PanelRoute { None, Template, PanelObject };

// Lets this thread's windows handle the messages waiting for them (painting
// above all) for a short while, so that what is read or pictured next shows
// what was done; each, when given, runs after every round of messages.
void settle_windows(const std::function<void()> &each = {});

class CPanelHost {
public:
    // Panels are made as children of parent, with their top left corner at origin.
    CPanelHost(CScene &scene, HWND parent, POINT origin);
    // The current object stops being current; every panel is freed.
    ~CPanelHost();
    CPanelHost(const CPanelHost &) = delete;
    CPanelHost &operator=(const CPanelHost &) = delete;

    static PanelRoute RouteOf(const CObjectType &type);
    static const char *RouteName(PanelRoute route);

    // Makes the object current and shows its type's panel with its values;
    // CHostError when the type has no panel or the plug-in makes none.
    void Show(CSceneObject &object);
    // Shows no panel: the current object stops being current.
    void ShowNone();
    HWND Panel() const { return m_shown; }
    CSceneObject *Current() const { return m_current; }

    // Whether the control is a number field plughost runs for the shown object.
    bool IsNumberField(HWND control) const;
    // The number field's description, as fnGetControlInfo last gave it.
    const ControlInfoRecord *NumberInfo(int id) const;
    // Hands a number field's text to the object when it changed (as leaving
    // the field does); the text is kept within the field's range and decimals.
    void CommitNumber(HWND field);
    // Reads the shown object's numbers again into a template panel's number
    // fields, as after each action of the user and each notice from the
    // plug-in (it may have changed them in reply), so that what the panel
    // shows is what the object holds. A field the user is typing in keeps
    // the typed text, which leaving it hands over.
    void ShowNumbers();

    // Lines about what plughost did with the number fields, as they happen.
    std::function<void(const std::string &)> m_onReport;
    // Called after a value reached the object through a number field.
    std::function<void()> m_onValueChanged;
    // Called when another object's panel is shown.
    std::function<void(CSceneObject &)> m_onShow;

private:
    struct CTypePanel {
        PanelRoute m_route = PanelRoute::None;
        HWND m_window = nullptr;
        void *m_panelObject = nullptr;  // fnCreatePanel's result
    };
    struct CNumberField {
        ControlInfoRecord m_info;
        std::string m_shown;  // the text plughost put in
    };

    CTypePanel MakeTemplatePanel(const CObjectType &type);
    CTypePanel MakeObjectPanel(const CObjectType &type);
    void Notify(CSceneObject &object, int32_t event);
    // Leaving the shown panel hands a number being edited to its object.
    void LeavePanel();
    void Report(const std::string &line) const;
    static INT_PTR CALLBACK TemplateProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CScene &m_scene;
    HWND m_parent;
    POINT m_origin;
    std::map<const CObjectType *, CTypePanel> m_panels;
    CSceneObject *m_current = nullptr;
    HWND m_shown = nullptr;
    std::map<int, CNumberField> m_numbers;  // control id -> field of the shown template panel
    bool m_showing = false;                 // inside ShowNumbers: its own changes of text are no user's
};
