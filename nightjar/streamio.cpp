// Module streamio: the classes through which a script stores its object's
// values in the host's scene file. InputStream and OutputStream are native
// and talk to the host's streamIO; CounterStream is Lua and only counts, so
// that the host can be told the size before the save.
//
// Stored data is the script's values in call order, little-endian, with no
// framing: a boolean or a byte is 1 byte, an int 4, a double 8, a string its
// int32 length and then its bytes.
#include "class.h"
#include "lua_services.h"
#include "script_classes.h"

#include "classes/counterstream.h"
#include "classes/inputstream.h"
#include "classes/outputstream.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

// A stored string length beyond this is damaged data: no object stores that
// much in one string, and reading it would run past the object's data.
constexpr int32_t SIO_MAX_STRING = 16 * 1024 * 1024;


struct SIO_Stream {
    StreamIOFn streamIO;
    HostId streamID;

    // One host call per value; the host's result is not looked at.
    void Transfer(const void *data, int32_t count) const
    {
        streamIO(streamID, const_cast<void *>(data), count);
    }
};

// The stream behind the method's instance, read before anything else; raises
// a Lua error on an instance no host stream was bound to (one a script made
// with new).
static SIO_Stream SIO_stream(lua_State *L, const char *method)
{
    HostId streamID;
    const auto streamIO = reinterpret_cast<StreamIOFn>(CLS_check_callback(L, 1, "streamIO", "streamID", method, &streamID));
    return {streamIO, streamID};
}

// The argument as a number, 0 when not given; nil or any other value is the
// standard argument error.
static double SIO_number(lua_State *L, int index)
{
    double v = 0;
    if (!lua_isnone(L, index) && !LUA_get_number(L, index, &v)) luaL_typerror(L, index, "number");
    return v;
}

// Truncation toward zero into the signed 32-bit range; values beyond it are
// clamped to its ends and NaN gives 0, so that every number has a defined result.
static int32_t SIO_int32(double v)
{
    if (std::isnan(v)) return 0;
    if (v <= INT32_MIN) return INT32_MIN;
    if (v >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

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
    if (SIO_read<uint8_t>(SIO_stream(L, "readBoolean"))) lua_pushnumber(L, 1);
    else lua_pushnil(L);
    return 1;
}

static int SIO_lua_read_byte(lua_State *L)
{
    lua_pushnumber(L, SIO_read<uint8_t>(SIO_stream(L, "readByte")));
    return 1;
}

static int SIO_lua_read_int(lua_State *L)
{
    lua_pushnumber(L, SIO_read<int32_t>(SIO_stream(L, "readInt")));
    return 1;
}

static int SIO_lua_read_double(lua_State *L)
{
    lua_pushnumber(L, SIO_read<double>(SIO_stream(L, "readDouble")));
    return 1;
}

// A length that is not positive, or beyond SIO_MAX_STRING, reads no bytes:
// the result is the empty string and the script goes on.
static int SIO_lua_read_string(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, "readString");
    const int32_t n = SIO_read<int32_t>(s);
    std::unique_ptr<char[]> text(n > 0 && n <= SIO_MAX_STRING ? new (std::nothrow) char[n]() : nullptr);
    if (!text) {
        lua_pushliteral(L, "");
        return 1;
    }
    s.Transfer(text.get(), n);
    lua_pushlstring(L, text.get(), n);
    return 1;
}

// Only nil (or false) is stored as false; so is a call without an argument.
static int SIO_lua_write_boolean(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, "writeBoolean");
    const uint8_t b = LUA_is_nil(L, 2) ? 0 : 1;
    s.Transfer(&b, 1);
    return 0;
}

static int SIO_lua_write_byte(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, "writeByte");
    const uint8_t b = static_cast<uint8_t>(SIO_int32(SIO_number(L, 2)));
    s.Transfer(&b, 1);
    return 0;
}

static int SIO_lua_write_int(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, "writeInt");
    const int32_t v = SIO_int32(SIO_number(L, 2));
    s.Transfer(&v, 4);
    return 0;
}

static int SIO_lua_write_double(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, "writeDouble");
    const double v = SIO_number(L, 2);
    s.Transfer(&v, 8);
    return 0;
}

// The length, then (only when there are any) the bytes, zero bytes included.
static int SIO_lua_write_string(lua_State *L)
{
    const SIO_Stream s = SIO_stream(L, "writeString");
    size_t length = 0;
    const char *text = lua_isnone(L, 2) ? "" : LUA_get_text(L, 2, &length);
    if (!text) luaL_typerror(L, 2, "string");
    const int32_t n = static_cast<int32_t>(length);
    s.Transfer(&n, 4);
    if (n > 0) s.Transfer(text, n);
    return 0;
}

static int SIO_stream_instance(const char *className, StreamIOFn streamIO, HostId streamID)
{
    const int ref = CLS_instantiate(CLS_get_class(className));
    CLS_set_property(ref, "streamIO", reinterpret_cast<void *>(streamIO));
    CLS_set_property(ref, "streamID", streamID);
    CLS_open_callback(reinterpret_cast<void *>(streamIO), streamID);
    return ref;
}

int SIO_input_stream(StreamIOFn streamIO, HostId streamID)
{
    return SIO_stream_instance("InputStream", streamIO, streamID);
}

int SIO_output_stream(StreamIOFn streamIO, HostId streamID)
{
    return SIO_stream_instance("OutputStream", streamIO, streamID);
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

static const luaL_Reg SIO_output_methods[] = {
    {"writeBoolean", SIO_lua_write_boolean},
    {"writeByte", SIO_lua_write_byte},
    {"writeInt", SIO_lua_write_int},
    {"writeDouble", SIO_lua_write_double},
    {"writeString", SIO_lua_write_string},
    {nullptr, nullptr},
};

void SIO_init()
{
    CLS_define_class(inputstream_class_text, "=inputstream.lua", "InputStream", SIO_input_methods);
    CLS_define_class(outputstream_class_text, "=outputstream.lua", "OutputStream", SIO_output_methods);
    // CounterStream is made with the encoded sizes OutputStream writes.
    CLS_define_class(counterstream_class_text, "=counterstream.lua", "CounterStream", nullptr,
                     {{"@BOOLEAN_SIZE@", 1}, {"@BYTE_SIZE@", 1}, {"@INT_SIZE@", 4}, {"@DOUBLE_SIZE@", 8},
                      {"@LENGTH_SIZE@", 4}});
}
