// Module misc: message boxes. The plug-in has no console; everything it has
// to tell the user, its own errors included, goes to a message box.
#include "misc.h"

#include "lua_services.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// One buffer for every message: messages are shown one at a time, and a
// longer text is cut to the buffer's size.
static char MSC_text[8192];

int MSC_message_box(const char *caption, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(MSC_text, sizeof MSC_text, format, arguments) < 0) MSC_text[0] = 0;
    va_end(arguments);
    LUA_Waiting waiting;  // the user's time, not the script's
    return MessageBoxA(nullptr, MSC_text, caption, MB_OK | MB_TASKMODAL);
}

int MSC_error(const char *function, const char *module, int line, const char *message)
{
    return MSC_message_box("error", "error in %s (%s at %d):\n\n%s", function, module, line, message);
}

void MSC_show_error()
{
    char *text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                   reinterpret_cast<char *>(&text), 0, nullptr);
    MessageBoxA(nullptr, text ? text : "", "GetLastError", MB_OK | MB_ICONINFORMATION);
    LocalFree(text);
}

void MSC_dump_mem(const void *data, unsigned count)
{
    // Three characters a byte ("0A "), the last blank becoming the terminator.
    char *text = count < 0x7FFFFFFFu / 3 ? static_cast<char *>(std::malloc(3 * count + 1)) : nullptr;
    if (!text) {
        MSC_error("MSC_dump_mem", "misc", 37, "malloc error");  // 37: part of the message text
        return;
    }
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    text[0] = 0;
    for (unsigned i = 0; i < count; i++) std::snprintf(text + 3 * i, 4, i + 1 < count ? "%02X " : "%02X", bytes[i]);
    MSC_message_box("Memory dump", "%s", text);
    std::free(text);
}
