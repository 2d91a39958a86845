// Stream classes: the bytes each value is stored as, through a recording
// host stream, the counted size, and reading damaged data.
#include "script_fixture.h"

#include <algorithm>
#include <cstdint>

namespace {

using Bytes = std::vector<uint8_t>;

// The host's side of one stream: writes append and are counted as calls;
// reads take the next bytes and leave the rest of the buffer alone past the end.
struct HostStream {
    Bytes data;
    size_t position = 0;
    int calls = 0;
};

void __stdcall WriteBytes(HostId streamID, void *buffer, int32_t count)
{
    HostStream *s = static_cast<HostStream *>(streamID);
    const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
    s->data.insert(s->data.end(), bytes, bytes + count);
    s->calls++;
}

void __stdcall ReadBytes(HostId streamID, void *buffer, int32_t count)
{
    HostStream *s = static_cast<HostStream *>(streamID);
    const size_t n = std::min(static_cast<size_t>(count), s->data.size() - s->position);
    std::memcpy(buffer, s->data.data() + s->position, n);
    s->position += n;
    s->calls++;
}

class StreamTest : public ScriptTest {
protected:
    // Runs the code with out bound to an OutputStream writing into m_host.
    bool Save(const std::string &code)
    {
        m_host = HostStream();
        const int ref = SIO_output_stream(WriteBytes, &m_host);
        SetGlobal("out", ref);
        const bool ok = Run(code);
        CLS_destroy(ref);
        return ok;
    }

    // Runs the code with in bound to an InputStream reading the bytes.
    bool Load(const Bytes &bytes, const std::string &code)
    {
        m_host = HostStream();
        m_host.data = bytes;
        const int ref = SIO_input_stream(ReadBytes, &m_host);
        SetGlobal("input", ref);
        const bool ok = Run(code);
        CLS_destroy(ref);
        return ok;
    }

    // The size a CounterStream counts for the code run with out bound to it.
    double Count(const std::string &code)
    {
        const int ref = SIO_counter_stream();
        SetGlobal("out", ref);
        EXPECT_TRUE(Run(code));
        LUA_Block block;
        CLS_push(ref);
        lua_getfield(LUA_state, -1, "count");
        const double count = lua_tonumber(LUA_state, -1);
        CLS_destroy(ref);
        return count;
    }

    // The global result, as a script left it.
    static std::string Result()
    {
        LUA_Block block;
        lua_getglobal(LUA_state, "result");
        size_t length = 0;
        const char *text = lua_tolstring(LUA_state, -1, &length);
        return text ? std::string(text, length) : std::string("nil");
    }

    HostStream m_host;
};

// Each value takes one host call, a string two when it has bytes.
TEST_F(StreamTest, WrittenBytes)
{
    struct Case {
        const char *code;
        Bytes bytes;
        int calls;
    } cases[] = {
        {"out:writeBoolean(0)", {1}, 1},
        {"out:writeBoolean('')", {1}, 1},
        {"out:writeBoolean(nil)", {0}, 1},
        {"out:writeBoolean(1 > 2)", {0}, 1},
        {"out:writeBoolean()", {0}, 1},
        {"out:writeByte(300)", {44}, 1},
        {"out:writeByte(-1)", {255}, 1},
        {"out:writeByte(2.9)", {2}, 1},
        {"out:writeByte('7')", {7}, 1},
        {"out:writeByte()", {0}, 1},
        {"out:writeInt(-1.5)", {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {"out:writeInt(7)", {7, 0, 0, 0}, 1},
        {"out:writeInt(1 < 2)", {1, 0, 0, 0}, 1},
        {"out:writeInt(1e12)", {0xFF, 0xFF, 0xFF, 0x7F}, 1},
        {"out:writeInt(-1e12)", {0, 0, 0, 0x80}, 1},
        {"out:writeInt(0/0)", {0, 0, 0, 0}, 1},
        {"out:writeInt()", {0, 0, 0, 0}, 1},
        {"out:writeDouble(1)", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1},
        {"out:writeDouble()", {0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"out:writeString('ab')", {2, 0, 0, 0, 'a', 'b'}, 2},
        {"out:writeString('')", {0, 0, 0, 0}, 1},
        {"out:writeString()", {0, 0, 0, 0}, 1},
        {"out:writeString(12)", {2, 0, 0, 0, '1', '2'}, 2},
        {"out:writeString('a\\0b')", {3, 0, 0, 0, 'a', 0, 'b'}, 2},
        {"out:writeBoolean(1) out:writeInt(7) out:writeDouble(0.5) out:writeString('abc')",
         {1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 3, 0, 0, 0, 'a', 'b', 'c'}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(Save(c.code));
        EXPECT_EQ(m_host.data, c.bytes);
        EXPECT_EQ(m_host.calls, c.calls);
    }
    EXPECT_TRUE(LuaErrors().empty());
}

// A value of the wrong kind writes nothing; what was written before stays.
TEST_F(StreamTest, WriteArgumentErrors)
{
    struct Case {
        const char *code;
        Bytes bytes;
        const char *error;
    } cases[] = {
        {"out:writeString(nil)", {}, "bad argument #1 to 'writeString' (string expected, got nil)"},
        {"out:writeInt(nil)", {}, "bad argument #1 to 'writeInt' (number expected, got nil)"},
        {"out:writeByte({})", {}, "bad argument #1 to 'writeByte' (number expected, got table)"},
        {"out:writeDouble('x')", {}, "bad argument #1 to 'writeDouble'"},
        {"out:writeByte(1) out:writeString({})", {1}, "bad argument #1 to 'writeString'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_FALSE(Save(c.code));
        EXPECT_EQ(m_host.data, c.bytes);
        ExpectLuaError(c.error);
    }
}

// The counting run gives exactly the number of bytes the save writes.
TEST_F(StreamTest, CountedSizeMatchesWrittenBytes)
{
    const char *saves[] = {
        "out:writeBoolean(1) out:writeInt(7) out:writeDouble(0.5) out:writeString('abc')",
        "out:writeByte(1) out:writeString(12) out:writeString('')",
        "",
    };
    for (const char *save : saves) {
        SCOPED_TRACE(save);
        EXPECT_TRUE(Save(save));
        EXPECT_EQ(Count(save), static_cast<double>(m_host.data.size()));
    }
    EXPECT_EQ(Count("out:writeBoolean(1) out:writeInt(7) out:writeDouble(0.5) out:writeString('abc')"), 20);
    EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(StreamTest, ReadValues)
{
    struct Case {
        Bytes bytes;
        const char *code;
        const char *result;
    } cases[] = {
        {{2}, "result = input:readBoolean()", "1"},
        {{0}, "result = input:readBoolean()", "nil"},
        {{255}, "result = input:readByte()", "255"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "result = input:readInt()", "-1"},
        {{0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, "result = input:readDouble()", "0.5"},
        {{3, 0, 0, 0, 'a', 'b', 'c'}, "result = input:readString()", "abc"},
        {{0, 0, 0, 0, 9}, "result = input:readString() .. input:readByte()", "9"},
        {{1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 3, 0, 0, 0, 'a', 'b', 'c'},
         "result = input:readBoolean() .. ' ' .. input:readInt() .. ' ' .. input:readDouble() .. ' ' .. "
         "input:readString()",
         "1 7 0.5 abc"},
        // Past the end the host fills nothing: the values are zeros.
        {{}, "result = input:readInt() .. ' ' .. input:readDouble() .. strlen(input:readString())", "0 00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(Load(c.bytes, c.code));
        EXPECT_EQ(Result(), c.result);
    }
    EXPECT_TRUE(Load({3, 0, 0, 0, 'a', 0, 'b'}, "result = input:readString()"));
    EXPECT_EQ(Result(), std::string("a\0b", 3));
    EXPECT_TRUE(LuaErrors().empty());
}

// A damaged length is refused after its four bytes: the result is empty, no
// string bytes are read, and the script goes on with the next value.
TEST_F(StreamTest, DamagedStringLengthIsRefused)
{
    struct Case {
        const char *what;
        Bytes length;
    } cases[] = {
        {"-1", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"the most negative", {0x00, 0x00, 0x00, 0x80}},
        {"the largest", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"one past 16 MiB", {0x01, 0x00, 0x00, 0x01}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.length;
        bytes.push_back(9);
        EXPECT_TRUE(Load(bytes, "local s = input:readString() result = strlen(s) .. ' ' .. input:readByte()"));
        EXPECT_EQ(Result(), "0 9");
        EXPECT_EQ(m_host.calls, 2);  // the length and the byte after it
    }
    // 16 MiB itself is still a length a string may have.
    EXPECT_TRUE(Load({0x00, 0x00, 0x00, 0x01, 'x'}, "result = strlen(input:readString())"));
    EXPECT_EQ(Result(), "16777216");
    EXPECT_EQ(m_host.calls, 2);
    EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(StreamTest, ValuesRoundTrip)
{
    const char *save = "out:writeBoolean(nil) out:writeByte(200) out:writeInt(-123456) "
                       "out:writeDouble(1/3) out:writeString('text\\0with zero')";
    ASSERT_TRUE(Save(save));
    const Bytes saved = m_host.data;
    ASSERT_TRUE(Load(saved, "result = format('%s %d %d %.17g %q', tostring(input:readBoolean()), "
                                  "input:readByte(), input:readInt(), input:readDouble(), input:readString())"));
    EXPECT_EQ(Result(), "nil 200 -123456 0.33333333333333331 \"text\\000with zero\"");
}

// Instances a script made itself have no host stream.
TEST_F(StreamTest, NativesOnScriptMadeInstancesAreErrors)
{
    const char *cases[] = {
        "new('InputStream'):readBoolean()", "new('InputStream'):readByte()",
        "new('InputStream'):readInt()",     "new('InputStream'):readDouble()",
        "new('InputStream'):readString()",  "new('OutputStream'):writeBoolean(1)",
        "new('OutputStream'):writeByte(1)", "new('OutputStream'):writeInt(1)",
        "new('OutputStream'):writeDouble(1)", "new('OutputStream'):writeString('a')",
    };
    for (const char *code : cases) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(Run(code));
        const std::vector<std::string> errors = LuaErrors();
        ASSERT_EQ(errors.size(), 1u);
        const std::string method = std::string(code).substr(std::string(code).find(':') + 1);
        EXPECT_NE(errors[0].find(method.substr(0, method.find('('))), std::string::npos) << errors[0];
    }
}

}  // namespace
