// What a user does with a panel, written on the command line and carried out
// on the real controls: clicks, typing into fields, ticking check boxes,
// choosing list entries, and acting inside the modal dialogs such a click
// opens. One action is one word, VERB:TARGET[=VALUE]:
//
//   click:1013  click:Browse...   press a button (by id or by its caption)
//   type:1016=house.inc           type a text into a field and leave it
//   type:Radius=2.5                (a field may be named by its label)
//   type:1201=@code.pov           the text of a file (for many lines)
//   check:1014  uncheck:1014      tick or clear a check box (check: also a radio button)
//   select:1020=Red  select:1020=#2   choose a list entry by its text or its number
//   dblclick:3=Red                choose a list entry by a double click
//   dialog:"Select Texture"       the dialog the last action opened; the
//   dialog                        actions after it act inside it until it closes
//   close                         close the dialog as its title bar's close box does
//   object:Torus2                 show another object's panel
//
// and, in the editor, on its window rather than on a panel:
//
//   wait:reload  wait:scene       wait until the live workbench reloaded the
//   wait:render                   scripts after a change, loaded the scene file
//                                 again after a change, or showed a new render
//   shot:after.png                a picture of the editor window now
//   menu:Save                     choose an item of the window's menu
//
// A caption is compared without '&' and in any case; quotes around a caption
// or a text are optional.
#pragma once

#include <string>
#include <vector>

#include "host_error.h"

enum class ActionVerb { Click, Type, Check, Uncheck, Select, DoubleClick, Dialog, Close, Object, Wait, Shot, Menu };

struct CAction {
    std::string m_text;   // as written, for messages
    ActionVerb m_verb = ActionVerb::Click;
    std::string m_target;  // control id or caption; dialog caption; object name
    std::string m_value;   // the text typed or the entry chosen
    bool m_hasValue = false;
};

// A mistake in the actions or a panel that does not let them happen (a
// control that does not exist, an action the control cannot take, a dialog
// that does not appear): the command stops with exit code 2.
class CActionError : public CHostError {
public:
    using CHostError::CHostError;
};

class CActionParser {
public:
    // Whether a command-line word is an action (its verb is known).
    static bool IsAction(const std::string &word);
    // CActionError for a word that is no action or lacks what its verb needs.
    static CAction Parse(const std::string &word);
    static std::vector<CAction> ParseAll(const std::vector<std::string> &words);
    // The short form of the syntax, for messages.
    static const char *Syntax();
};
