/*
 * Asks Nightjar for two lists of controls, the ones the object describes now and the ones its
 * type's panel has, and walks them side by side to the first mismatch. Difference words that
 * place, and Warning wraps it with the object's name and the advice to the author.
 */
#include "description_check.h"

#include <vector>

#include "nightjar_scripts.h"
#include "plugin_library.h"
#include "scene.h"

namespace {

std::string control_text(const std::vector<CControlRecord> &controls, size_t i)
{
    // One list may end before the other; the missing side then reads "none".
    if (i >= controls.size()) return "none";
    const CControlRecord &c = controls[i];
    return c.m_type + (c.m_label.empty() ? "" : " \"" + c.m_label + "\"") + " (id " + std::to_string(c.m_id) + ")";
}

bool same(const CControlRecord &a, const CControlRecord &b)
{
    // Values are not compared, as they may change freely.
    return a.m_id == b.m_id && a.m_type == b.m_type && a.m_label == b.m_label;
}

}  // namespace

std::string CDescriptionCheck::Difference(const CSceneObject &object)
{
    const CPluginLibrary *library = object.m_type->m_library;
    std::vector<CControlRecord> own, type;
    // If either list cannot be had, there is nothing to compare and no warning.
    if (!library || !CNightjarScripts::Controls(*library, object.m_instance, own) ||
        !CNightjarScripts::TypeControls(*library, object.m_instance, type))
        return "";
    // With 3 own controls that match the first 3 of the type's 5, i stops at 3 and the text names
    // control 4, "none here".
    size_t i = 0;
    while (i < own.size() && i < type.size() && same(own[i], type[i])) ++i;
    if (i == own.size() && i == type.size()) return "";
    return "control " + std::to_string(i + 1) + " of the description: " + control_text(type, i) + " in the type's panel, " +
           control_text(own, i) + " here";
}

std::string CDescriptionCheck::Warning(const CSceneObject &object, const std::string &after)
{
    const std::string difference = Difference(object);
    if (difference.empty()) return "";
    return object.Describe() + ": " + (after.empty() ? "" : after + ", ") +
           "its getDialog describes other controls than its type's panel was made from (" + difference +
           "); the panel is made once per type, from its first object's description, and keeps those controls, "
           "so getDialog must add the same controls in the same order every time: only values may change";
}
