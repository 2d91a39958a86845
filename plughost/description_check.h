// Whether a scripted object describes the panel its type's panel was made
// from. The panel of a type is made once, from the description of the type's
// first object, and every later description of any object only fills it
// with values; a getDialog that adds other controls for some objects (a
// field only while a box is ticked) moves every id after it, so that values
// would land in controls of other kinds. plughost tells the script's author.
#pragma once

#include <string>

struct CSceneObject;

class CDescriptionCheck {
public:
    // "" when the object's fresh description has its type's controls (kind,
    // id and label, in order), or when its plug-in cannot tell; else where
    // the two first differ: 'control 4 of the description: editBox "Rail
    // height" (id 8) in the type's panel, radioButton "Square" (id 8) here'.
    static std::string Difference(const CSceneObject &object);
    // The warning for such an object ("" when there is none); after names
    // what made the object so ("after uncheck:Rails").
    static std::string Warning(const CSceneObject &object, const std::string &after);
};
