/*
 * Turns action words such as type:1016=TEXT into CAction records without touching a window. A
 * static table says which verbs need a target and which a value; IsAction and Parse both look a
 * word up there, and Parse then splits the rest and checks it against the entry. No state is kept
 * between words, so whether their order makes sense is not checked here.
 */
#include "panel_actions.h"

#include <algorithm>

namespace {

struct CVerbSpec {
    const char *m_name;
    ActionVerb m_verb;
    bool m_target;  // needs a target
    bool m_value;   // needs =VALUE
};

const CVerbSpec kVerbs[] = {
    {"click", ActionVerb::Click, true, false},     {"type", ActionVerb::Type, true, true},
    {"check", ActionVerb::Check, true, false},     {"uncheck", ActionVerb::Uncheck, true, false},
    {"select", ActionVerb::Select, true, true},    {"dblclick", ActionVerb::DoubleClick, true, true},
    {"dialog", ActionVerb::Dialog, false, false},  {"close", ActionVerb::Close, false, false},
    {"object", ActionVerb::Object, true, false},   {"wait", ActionVerb::Wait, true, false},
    {"shot", ActionVerb::Shot, true, false},       {"menu", ActionVerb::Menu, true, false},
};

const CVerbSpec *verb_of(const std::string &word)
{
    // A word without a colon is its own verb: find gives npos and substr takes it whole.
    const std::string name = word.substr(0, word.find(':'));
    const auto spec = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const CVerbSpec &v) { return name == v.m_name; });
    return spec == std::end(kVerbs) ? nullptr : spec;
}

std::string unquote(const std::string &text)
{
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one.
    return text.size() >= 2 && text.front() == '"' && text.back() == '"' ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

// Looks at the verb alone: "type:" counts as an action here, yet Parse refuses it.
bool CActionParser::IsAction(const std::string &word) { return verb_of(word) != nullptr; }

CAction CActionParser::Parse(const std::string &word)
{
    const CVerbSpec *spec = verb_of(word);
    if (!spec) throw CActionError("\"" + word + "\" is no action; " + Syntax());
    CAction action;
    action.m_text = word;
    action.m_verb = spec->m_verb;
    const size_t colon = word.find(':');
    std::string rest = colon == std::string::npos ? "" : word.substr(colon + 1);
    // A quoted target may hold '='; the value follows its closing quote.
    size_t equals = std::string::npos;
    // For "a=b"=Red the closing quote is at 4 and equals becomes 5, so the target is a=b and the
    // value Red.
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == '=') equals = close + 1;
    } else {
        equals = rest.find('=');
    }
    // For a verb without a value the sign belongs to the target: object:A=B names A=B.
    if (spec->m_value && equals != std::string::npos) {
        action.m_target = unquote(rest.substr(0, equals));
        action.m_value = unquote(rest.substr(equals + 1));
        // Kept apart from the text so that type:1016= passes the check below with an empty value.
        action.m_hasValue = true;
    } else {
        action.m_target = unquote(rest);
    }
    const std::string verb = spec->m_name;
    if (spec->m_target && action.m_target.empty())
        throw CActionError(word + ": " + verb + " needs a control" + (spec->m_verb == ActionVerb::Object ? " (an object name)" : "") +
                           ", as in " + verb + (spec->m_value ? ":1016=TEXT" : ":1013"));
    if (spec->m_value && !action.m_hasValue) throw CActionError(word + ": " + verb + " needs =TEXT after the control, as in " + verb + ":1016=TEXT");
    if (!spec->m_target && !spec->m_value && spec->m_verb == ActionVerb::Close && !action.m_target.empty())
        throw CActionError(word + ": close takes nothing after it");
    return action;
}

std::vector<CAction> CActionParser::ParseAll(const std::vector<std::string> &words)
{
    std::vector<CAction> actions;
    // One bad word throws, so the caller gets the whole list or nothing.
    for (const std::string &word : words) actions.push_back(Parse(word));
    return actions;
}

const char *CActionParser::Syntax()
{
    return "actions are click:CONTROL, type:CONTROL=TEXT, check:CONTROL, uncheck:CONTROL, select:CONTROL=ENTRY, "
           "dblclick:CONTROL=ENTRY, dialog[:CAPTION], close, object:NAME (CONTROL: an id or a caption)";
}
