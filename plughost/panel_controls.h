// The controls of a panel or a dialog as a user reads them: what kind each
// is, its caption (a field's is the label before it) and its value; and the
// control an action names, by its id or by its caption.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <string>

class CPanelHost;

enum class ControlKind { Button, Check, Radio, Group, Edit, Combo, List, Label, Other };

class CControls {
public:
    static ControlKind KindOf(HWND control);
    // Kind, id and caption, for messages: button 1013 "Browse...".
    static std::string Name(HWND control);
    // A caption as a person writes it: without '&', the ':' or "..." after
    // it, blanks around it, in any case.
    static std::string Plain(const std::string &caption);
    // Whether the text is a control id or an entry number: a few digits.
    static bool IsNumber(const std::string &text);
    // The control of window the target names: by id, else by caption; a
    // label stands for the field after it unless a button is wanted. Null
    // when there is none.
    static HWND Find(HWND window, const std::string &target, bool wantsButton);
    // The combo box inside an extended combo box, or the control itself.
    static HWND InnerCombo(HWND control);
    // The text of an entry of a list box or (combo) of a combo box.
    static std::string EntryText(HWND list, bool combo, int index);
    // The first entries, quoted, for messages.
    static std::string Entries(HWND list, bool combo);
    // One line per control of a panel or dialog: id, kind, caption, value;
    // host, when given, describes the number fields.
    static void List(HWND window, const CPanelHost *host, std::ostream &out, const std::string &indent);
};
