// Reading the command line.
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// Adjacent literals join into one string, so each line carries its own newline. The text is kept
// by hand apart from kOptions: the 640 x 480 default repeats COptions and the 1 to 100000 range
// repeats MAX_COUNT, so a change there needs one here.
const char *const PLUGHOST_USAGE =
    "usage: plughost [options] COMMAND ...\n"
    "commands:\n"
    "  info                    the plug-ins, their interfaces and object types\n"
    "  new SCENE TYPE...       a scene with one new object of each type (by name or identifier);\n"
    "                          with --count N, N of each, in a grid\n"
    "  save SCENE [-o FILE]    load a scene and save it again (after --value changes)\n"
    "  export SCENE [-o FILE]  the scene as POV-Ray text (default: SCENE with .pov)\n"
    "  views SCENE [-o FILE]   top, front, side and three-quarter views as SVG (default: SCENE with\n"
    "                          .views.svg); a FILE ending in .png, or --png, gives a PNG\n"
    "  render SCENE [-o FILE]  export (FILE with .pov) and render with POV-Ray to a PNG (default:\n"
    "                          SCENE with .png)\n"
    "  roundtrip SCENE         load and save: the stored data must be the file's; then save, load,\n"
    "                          save: it must come back unchanged\n"
    "  fuzz [TYPE...]          damaged stored data of each type (default: every type) through load,\n"
    "                          save, export and views, with an oracle; --count N objects of each\n"
    "                          (default 1000), --seed N, --from N (the first case), -o FOLDER for\n"
    "                          the failing cases (default fuzz-cases)\n"
    "  check [SCRIPT...]       the scripts Nightjar ran, their errors, the classes they registered\n"
    "                          and which became object types (with SCRIPTs: only those files)\n"
    "  watch SCENE [COMMAND...]  the commands (default: views --png) again whenever the scene or\n"
    "                          a script changes; Ctrl+C ends\n"
    "  display [stop]          (scripts/plughost) keep an X display running between commands, so\n"
    "                          that each starts in a fraction of a second\n"
    "  panel SCENE OBJECT [ACTION...]\n"
    "                          show OBJECT's panel and do the actions on it: click:CONTROL,\n"
    "                          type:CONTROL=TEXT, check:CONTROL, uncheck:CONTROL, select:CONTROL=ENTRY,\n"
    "                          dblclick:CONTROL=ENTRY, dialog[:CAPTION], close, object:NAME\n"
    "                          (CONTROL: an id or a caption); -o saves the changed scene\n"
    "  edit SCENE [OBJECT] [ACTION...]\n"
    "                          a window with the scene's objects, the chosen object's panel and the\n"
    "                          four views; without actions or --shot it stays open for the user;\n"
    "                          its actions also wait:reload|scene|render, shot:FILE.png, menu:ITEM\n"
    "options:\n"
    "  --plugins DIR           plug-in folder (default: the folder of plughost.exe)\n"
    "  --scripts DIR           Nightjar's scripts from DIR instead of the Plugins folder beside\n"
    "                          plughost.exe; may be repeated\n"
    "  --live                  edit: the live workbench: scripts reloaded when saved, a render pane\n"
    "                          and a message pane beside the views\n"
    "  --keep-going            exit 0 after a script error all the same (default: exit 1)\n"
    "  --browse FILE           what fnBrowseFile answers (default: the scene's \"browse\", else it refuses)\n"
    "  --value [OBJECT:]ID=V   after loading, set numeric control ID of OBJECT (default: of every\n"
    "                          object) to V through fnValueChanged; may be repeated\n"
    "  --raw-value [OBJECT:]ID=V  the same for any control id, unchecked (what the modeller never\n"
    "                          sends: a quick way to a check box's or a list's valueChanged)\n"
    "  --interactive           leave message boxes to the user (default: print them and close them)\n"
    "  --png                   views: also write a PNG\n"
    "  --povray \"COMMAND\"      render, edit --live: the command line that starts POV-Ray (default: the\n"
    "                          environment variable PLUGHOST_POVRAY; scripts/plughost sets it)\n"
    "  --width N, --height N   picture size: the export's camera shape, render's picture (640 x 480)\n"
    "  --force                 new: replace an existing scene file\n"
    "  --count N               new: N objects of each type (1 to 100000), laid out in a grid;\n"
    "                          fuzz: N objects of each type\n"
    "  --seed N, --from N      fuzz: which mutations, and the number of the first case\n"
    "  --stats                 at the end, how often each host service was called\n"
    "  --shot FILE.png         panel, edit: a picture of the panel after the actions; each dialog that\n"
    "                          opened beside it (FILE.dialog1.png as it opened, .dialog1.screen.png\n"
    "                          over the window it came from, .dialog1.end.png before it closed)\n"
    "  -o FILE                 where the command writes\n"
    "  --help, -h              this text (also: plughost help)\n"
    "  --version               plughost's version, which is the plug-ins' release\n";

namespace {

// A whole number from low to high; what names it in the message.
int bounded(const std::string &text, long low, long high, const std::string &what)
{
    // strtol leaves end at the first character it could not use, so "640x" is refused because end
    // points at the x. An empty text would read as 0 with nothing left over, hence its own test.
    char *end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // A number too large for a long comes back as the largest long, which the range test refuses
    // as long as high is below that. The callers' limits fit an int, so the cast loses nothing.
    if (text.empty() || *end || n < low || n > high)
        throw CUsageError(what + " must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " + text);
    return static_cast<int>(n);
}

int picture_size(const std::string &text) { return bounded(text, 16, 8192, "a picture size"); }

// Like bounded, but for the 64-bit seed and the first case number. A text too large for strtoull
// comes back as its maximum, which the limit refuses.
uint64_t whole_number(const std::string &option, const std::string &text)
{
    char *end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the result round, so "-18446744073709551615" would
    // read as 1; the test on the first character stops that.
    if (text.empty() || *end || text[0] == '-' || n > 1000000000000ull)
        throw CUsageError(option + " must be a whole number from 0 to 10^12, not " + text);
    return n;
}

// raw does not change the parsing: it is stored in the setting and picks the option name for the
// message.
CValueSetting value_setting(const std::string &text, bool raw)
{
    CValueSetting setting;
    setting.m_raw = raw;
    const size_t equals = text.find('=');
    // The last colon before the equals sign divides object from id, so a name may hold colons
    // itself and one in the value is not looked at. For Box1:101=0.5, equals is 8 and colon 4,
    // giving object Box1 and id 101; A:B:101=2 gives object A:B.
    const size_t colon = text.rfind(':', equals);
    std::string id = text.substr(0, equals);
    if (colon != std::string::npos && equals != std::string::npos) {
        setting.m_object = text.substr(0, colon);
        id = text.substr(colon + 1, equals - colon - 1);
    }
    char *idEnd = nullptr, *valueEnd = nullptr;
    // A text without an equals sign gets an empty value here and is refused below, as "101=" is.
    const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    setting.m_id = static_cast<int32_t>(std::strtol(id.c_str(), &idEnd, 10));
    setting.m_value = std::strtod(value.c_str(), &valueEnd);
    // Both conversions must use up their whole text: "101x=1" stops at the x and "101=1,5" at the
    // comma. The test follows the conversions because they set the end pointers it reads.
    if (id.empty() || *idEnd || value.empty() || *valueEnd)
        throw CUsageError(std::string(raw ? "--raw-value" : "--value") +
                          " wants [OBJECT:]ID=VALUE, such as 101=0.5 or Box1:101=0.5, not " + text);
    return setting;
}

// One option word and its effect. m_apply gets an empty string when m_takesValue is false, and may
// throw CUsageError for a bad value, which Parse lets through.
struct COptionSpec {
    const char *m_name;
    bool m_takesValue;
    void (*m_apply)(COptions &, const std::string &);
};

// Parse and TakesValue both consult this table, so a new entry is known to both. Given twice, an
// option with a single value keeps the last one, while --value, --raw-value and --scripts append;
// the first two share a list, which keeps their order on the command line. --browse also sets a
// flag, so an empty answer stays distinct from none given.
const COptionSpec kOptions[] = {
    {"--plugins", true, [](COptions &o, const std::string &v) { o.m_plugins = v; }},
    {"-o", true, [](COptions &o, const std::string &v) { o.m_output = v; }},
    {"--output", true, [](COptions &o, const std::string &v) { o.m_output = v; }},
    {"--browse", true, [](COptions &o, const std::string &v) { o.m_hasBrowse = true, o.m_browse = v; }},
    {"--value", true, [](COptions &o, const std::string &v) { o.m_values.push_back(value_setting(v, false)); }},
    {"--raw-value", true, [](COptions &o, const std::string &v) { o.m_values.push_back(value_setting(v, true)); }},
    {"--width", true, [](COptions &o, const std::string &v) { o.m_width = picture_size(v); }},
    {"--height", true, [](COptions &o, const std::string &v) { o.m_height = picture_size(v); }},
    {"--count", true, [](COptions &o, const std::string &v) { o.m_count = bounded(v, 1, MAX_COUNT, "--count"); }},
    {"--seed", true, [](COptions &o, const std::string &v) { o.m_seed = whole_number("--seed", v); }},
    {"--from", true, [](COptions &o, const std::string &v) { o.m_from = static_cast<size_t>(whole_number("--from", v)); }},
    {"--shot", true, [](COptions &o, const std::string &v) { o.m_shot = v; }},
    {"--stats", false, [](COptions &o, const std::string &) { o.m_stats = true; }},
    {"--interactive", false, [](COptions &o, const std::string &) { o.m_interactive = true; }},
    {"--png", false, [](COptions &o, const std::string &) { o.m_png = true; }},
    {"--force", false, [](COptions &o, const std::string &) { o.m_force = true; }},
    {"--live", false, [](COptions &o, const std::string &) { o.m_live = true; }},
    {"--keep-going", false, [](COptions &o, const std::string &) { o.m_keepGoing = true; }},
    {"--scripts", true, [](COptions &o, const std::string &v) { o.m_scripts.push_back(v); }},
    {"--povray", true, [](COptions &o, const std::string &v) { o.m_povray = v; }},
    {"--help", false, [](COptions &o, const std::string &) { o.m_help = true; }},
    {"-h", false, [](COptions &o, const std::string &) { o.m_help = true; }},
    {"--version", false, [](COptions &o, const std::string &) { o.m_version = true; }},
};

const COptionSpec *find_option(const std::string &name)
{
    // The word must match a name in full: "--count=5" is unknown, because the value has to be the
    // next word.
    const auto spec = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const COptionSpec &s) { return name == s.m_name; });
    return spec == std::end(kOptions) ? nullptr : spec;
}

}  // namespace

// Walks the words once, left to right. Options may stand anywhere; of the other words the first is
// the command and the rest are its arguments, so "--count 5 new a.scene Box" gives command new
// with arguments a.scene and Box. Whether the command exists, or an option suits it, is not looked
// at here. A mistake throws even after --help.
COptions COptions::Parse(const std::vector<std::string> &args)
{
    COptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" counts as an ordinary word.
        if (arg.size() > 1 && arg[0] == '-') {
            const COptionSpec *spec = find_option(arg);
            if (!spec) throw CUsageError("unknown option " + arg);
            // Tested before the ++i below, which would otherwise read past the last word.
            if (spec->m_takesValue && i + 1 >= args.size()) throw CUsageError(arg + " needs a value");
            // The next word is taken whatever it looks like: "-o --png" sets the output to "--png"
            // and does not switch PNG on. The ++i also keeps the loop from reading the value as a
            // word of its own.
            spec->m_apply(options, spec->m_takesValue ? args[++i] : std::string());
        } else if (options.m_command.empty()) {
            options.m_command = arg;
        } else {
            options.m_arguments.push_back(arg);
        }
    }
    return options;
}

// Answers without throwing: an unknown word gives false, so a caller can step over option values
// without a full Parse.
bool COptions::TakesValue(const std::string &option)
{
    const COptionSpec *spec = find_option(option);
    return spec && spec->m_takesValue;
}
