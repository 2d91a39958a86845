// A library that is not a plug-in: plughost must report it and go on.
extern "C" int __cdecl NotAPlugin() { return 0; }
