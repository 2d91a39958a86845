// Module streamio: the classes through which a script stores its object's
// values in the host's scene file. InputStream and OutputStream talk to the
// host's streamIO; CounterStream runs the very same writers in counting mode,
// so that the size the host is told before the save is the size the save
// writes, argument errors included.
//
// Stored data is the script's values in call order, little-endian, with no
// framing: a boolean or a byte is 1 byte, an int 4, a double 8, a string its
// int32 length and then its bytes.
#include "class.h"
#include "lua_services.h"
#include "script_classes.h"

#include "stream_read.h"

#include "classes/counterstream.h"
#include "classes/inputstream.h"
#include "classes/outputstream.h"

// A double goes between the stream and the script's value as its eight
// bytes, never through a floating-point register: the x87 unit quiets a
// signalling NaN when it loads one.
#include "lobject.h"
#include "lstate.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

const CLS_BoundKind SIO_input_kind = {"InputStream", "streamIO", "streamID"};
const CLS_BoundKind SIO_output_kind = {"OutputStream", "streamIO", "streamID"};

bool SIO_reported_reads = false;

// A stored string length beyond this is damaged data: no object stores that
// much in one string, and reading it would run past the object's data. The
// writer refuses what the reader would refuse, so no saved value is lost at
// the next load.
constexpr int32_t SIO_MAX_STRING = 16 * 1024 * 1024;

// The host stream of the operation in progress, taken from the binding the
// bridge made (never from the instance's fields).
struct SIO_Stream {
    StreamIOFn streamIO;
    HostId streamID;

    // One host call per value; the host's result is not looked at.
    void Transfer(const void *data, int32_t count) const
    {
        streamIO(streamID, const_cast<void *>(data), count);
    }
};

static SIO_Stream SIO_stream(lua_State *L, const CLS_BoundKind &kind, const char *method)
{
    HostId streamID;
    const auto streamIO = reinterpret_cast<StreamIOFn>(CLS_bound_callback(L, kind, method, &streamID));
    return {streamIO, streamID};
}

// ---------------------------------------------------------------------------
// Reading

// One value of type T from the stream. The buffer starts zeroed: the host's
// result is not looked at, and a short read then gives zeros rather than
// leftover memory.
template <typename T>
static T SIO_read(const SIO_Stream &s)
{
    T v{};
    s.Transfer(&v, sizeof v);
    return v;
}

static int SIO_lua_read_boolean(lua_State *L)
{
    if (SIO_read<uint8_t>(SIO_stream(L, SIO_input_kind, "readBoolean"))) lua_pushnumber(L, 1);
    else lua_pushnil(L);
    return 1;
}

static int SIO_lua_read_byte(lua_State *L)
{
    lua_pushnumber(L, SIO_read<uint8_t>(SIO_stream(L, SIO_input_kind, "readByte")));
    return 1;
}

static int SIO_lua_read_int(lua_State *L)
{
    lua_pushnumber(L, SIO_read<int32_t>(SIO_stream(L, SIO_input_kind, "readInt")));
    return 1;
}

// The eight bytes become the number's own bytes in the stack slot.
static int SIO_lua_read_double(lua_State *L)
{
    const uint64_t bits = SIO_read<uint64_t>(SIO_stream(L, SIO_input_kind, "readDouble"));
    lua_pushnumber(L, 0);
    std::memcpy(&nvalue(L->top - 1), &bits, sizeof bits);
    return 1;
}

// A stored string is refused, as the empty string, when its length is not
// positive or beyond SIO_MAX_STRING, when its buffer cannot be had, and when
// the stream cannot deliver all its bytes (damaged data: the length runs
// past the object's data). The script goes on with its next value, and what
// the data did not hold is neither kept nor saved back.
static int SIO_lua_read_string(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, SIO_input_kind, "readString");
    const int32_t n = SIO_read<int32_t>(s);
    std::unique_ptr<char[]> text(n > 0 && n <= SIO_MAX_STRING ? new (std::nothrow) char[n]() : nullptr);
    if (!text || !stream_read_complete(s.streamIO, s.streamID, text.get(), n, SIO_reported_reads)) {
        lua_pushliteral(L, "");
        return 1;
    }
    lua_pushlstring(L, text.get(), n);
    return 1;
}

// ---------------------------------------------------------------------------
// Writing, to the host or (counting) to the instance's count

// Where a writer's bytes go. Constructed first in every writer, so that an
// instance the writer may not use is refused before its argument is looked at.
template <bool Counting>
class SIO_Sink;

template <>
class SIO_Sink<false> {
public:
    SIO_Sink(lua_State *L, const char *method) : m_stream(SIO_stream(L, SIO_output_kind, method)) {}
    void Put(lua_State *, const void *data, int32_t count) const { m_stream.Transfer(data, count); }

private:
    SIO_Stream m_stream;
};

// The counting run adds to the instance's count field, which the bridge
// reads as the size (a script may read or set it, as a CounterStream's
// count always could). A count that is no number starts again from 0.
template <>
class SIO_Sink<true> {
public:
    SIO_Sink(lua_State *L, const char *) { luaL_checktype(L, 1, LUA_TTABLE); }
    void Put(lua_State *L, const void *, int32_t count) const
    {
        lua_pushliteral(L, "count");
        lua_pushliteral(L, "count");
        lua_rawget(L, 1);
        const double counted = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
        lua_pop(L, 1);
        lua_pushnumber(L, counted + count);
        lua_rawset(L, 1);
    }
};

// The argument as a number, 0 when not given; nil or any other value is the
// standard argument error.
static double SIO_number(lua_State *L, int index)
{
    double v = 0;
    if (!lua_isnone(L, index) && !LUA_get_number(L, index, &v)) luaL_typerror(L, index, "number");
    return v;
}

// Only nil (or false) is stored as false; so is a call without an argument.
template <bool Counting>
static int SIO_lua_write_boolean(lua_State *L)
{
    const SIO_Sink<Counting> out(L, "writeBoolean");
    const uint8_t b = LUA_is_nil(L, 2) ? 0 : 1;
    out.Put(L, &b, 1);
    return 0;
}

template <bool Counting>
static int SIO_lua_write_byte(lua_State *L)
{
    const SIO_Sink<Counting> out(L, "writeByte");
    const uint8_t b = static_cast<uint8_t>(LUA_to_int32(SIO_number(L, 2)));
    out.Put(L, &b, 1);
    return 0;
}

template <bool Counting>
static int SIO_lua_write_int(lua_State *L)
{
    const SIO_Sink<Counting> out(L, "writeInt");
    const int32_t v = LUA_to_int32(SIO_number(L, 2));
    out.Put(L, &v, 4);
    return 0;
}

// A number is written as its own eight bytes (signalling NaNs stay as they
// are); numeric text by its value.
template <bool Counting>
static int SIO_lua_write_double(lua_State *L)
{
    const SIO_Sink<Counting> out(L, "writeDouble");
    uint64_t bits = 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        std::memcpy(&bits, &nvalue(L->base + 1), sizeof bits);
    } else {
        const double v = SIO_number(L, 2);
        std::memcpy(&bits, &v, sizeof bits);
    }
    out.Put(L, &bits, 8);
    return 0;
}

// The length, then (only when there are any) the bytes, zero bytes included;
// the length written is the one measured here.
template <bool Counting>
static int SIO_lua_write_string(lua_State *L)
{
    const SIO_Sink<Counting> out(L, "writeString");
    size_t length = 0;
    const char *text = lua_isnone(L, 2) ? "" : LUA_get_text(L, 2, &length);
    if (!text) luaL_typerror(L, 2, "string");
    if (length > static_cast<size_t>(SIO_MAX_STRING))
        luaL_error(L, "writeString: a string of %d bytes is longer than the %d bytes a stored string may hold",
                   static_cast<int>(length > 0x7FFFFFFF ? 0x7FFFFFFF : length), SIO_MAX_STRING);
    const int32_t n = static_cast<int32_t>(length);
    out.Put(L, &n, 4);
    if (n > 0) out.Put(L, text, n);
    return 0;
}

CLS_Bound SIO_input_stream(StreamIOFn streamIO, HostId streamID)
{
    return CLS_Bound(SIO_input_kind, reinterpret_cast<void *>(streamIO), streamID);
}

CLS_Bound SIO_output_stream(StreamIOFn streamIO, HostId streamID)
{
    return CLS_Bound(SIO_output_kind, reinterpret_cast<void *>(streamIO), streamID);
}

// The host's write stream cut or completed to the announced size: every
// write passes through here, so the bytes beyond the size are dropped.
int32_t __stdcall SIO_SizedSave::Write(HostId self, void *buffer, int32_t count)
{
    SIO_SizedSave &save = *static_cast<SIO_SizedSave *>(self);
    if (count <= 0) return 0;
    int32_t passed = count;
    if (save.m_size >= 0) {
        const int32_t room = save.m_size > save.m_written ? save.m_size - save.m_written : 0;
        if (passed > room) passed = room;
    }
    save.m_written += count > INT32_MAX - save.m_written ? INT32_MAX - save.m_written : count;
    if (passed > 0) save.m_streamIO(save.m_streamID, buffer, passed);
    return passed;
}

CLS_Bound SIO_SizedSave::Stream()
{
    return SIO_output_stream(reinterpret_cast<StreamIOFn>(&SIO_SizedSave::Write), this);
}

// Calls the script's _ERRORMESSAGE (as it is now) with the text, as a script
// error is reported.
static void SIO_report(const char *text)
{
    lua_State *L = LUA_state;
    lua_getglobal(L, "_ERRORMESSAGE");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, text);
    LUA_call(1, 0);
}

void SIO_SizedSave::Complete()
{
    static const char zeros[256] = {};
    for (int32_t left = m_size - m_written; left > 0; left -= static_cast<int32_t>(sizeof zeros))
        m_streamIO(m_streamID, const_cast<char *>(zeros), left < 256 ? left : 256);
    if (m_written < m_size) m_written = m_size;
}

SIO_SizedSave::~SIO_SizedSave()
{
    Complete();
}

int32_t SIO_SizedSave::Finish()
{
    const int32_t written = m_written;
    Complete();
    if (m_size >= 0 && written != m_size) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "save wrote %ld bytes, but the size counted before the save was %ld bytes: the stored data "
                      "was %s to %ld bytes (a save must write the same values every time it runs)",
                      static_cast<long>(written), static_cast<long>(m_size),
                      written < m_size ? "completed with zero bytes" : "cut", static_cast<long>(m_size));
        SIO_report(text);
    }
    return written;
}

int SIO_counter_stream()
{
    return CLS_instantiate(CLS_get_class("CounterStream"));
}

static const luaL_Reg SIO_input_methods[] = {
    {"readBoolean", SIO_lua_read_boolean},
    {"readByte", SIO_lua_read_byte},
    {"readInt", SIO_lua_read_int},
    {"readDouble", SIO_lua_read_double},
    {"readString", SIO_lua_read_string},
    {nullptr, nullptr},
};

// The writers of one mode: OutputStream's write to the host, CounterStream's count.
template <bool Counting>
static const luaL_Reg SIO_writers[] = {
    {"writeBoolean", SIO_lua_write_boolean<Counting>},
    {"writeByte", SIO_lua_write_byte<Counting>},
    {"writeInt", SIO_lua_write_int<Counting>},
    {"writeDouble", SIO_lua_write_double<Counting>},
    {"writeString", SIO_lua_write_string<Counting>},
    {nullptr, nullptr},
};

void SIO_init()
{
    CLS_define_class(inputstream_class_text, "=inputstream.lua", "InputStream", SIO_input_methods);
    CLS_define_class(outputstream_class_text, "=outputstream.lua", "OutputStream", SIO_writers<false>);
    CLS_define_class(counterstream_class_text, "=counterstream.lua", "CounterStream", SIO_writers<true>);
    SIO_reported_reads = stream_reports_delivered();
}
