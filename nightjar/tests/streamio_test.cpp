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

// A host that reports what it delivered (plughost does).
int32_t __stdcall ReportingRead(HostId streamID, void *buffer, int32_t count)
{
    HostStream *s = static_cast<HostStream *>(streamID);
    const size_t before = s->position;
    ReadBytes(streamID, buffer, count);
    return static_cast<int32_t>(s->position - before);
}

// A host that fills what it cannot deliver with zeros and says nothing.
void __stdcall ZeroFillingRead(HostId streamID, void *buffer, int32_t count)
{
    std::memset(buffer, 0, static_cast<size_t>(count));
    ReadBytes(streamID, buffer, count);
}

class StreamTest : public ScriptTest {
protected:
    // Runs the code with out bound to an OutputStream writing into m_host.
    bool Save(const std::string &code)
    {
        m_host = HostStream();
        const CLS_Bound stream = SIO_output_stream(WriteBytes, &m_host);
        SetGlobal("out", stream.Ref());
        return Run(code);
    }

    // Runs the code with in bound to an InputStream reading the bytes.
    bool Load(const Bytes &bytes, const std::string &code, StreamIOFn read = ReadBytes)
    {
        m_host = HostStream();
        m_host.data = bytes;
        const CLS_Bound stream = SIO_input_stream(read, &m_host);
        SetGlobal("input", stream.Ref());
        return Run(code);
    }

    // The size a CounterStream counts for the code run with out bound to it.
    double Count(const std::string &code, bool runs = true)
    {
        const int ref = SIO_counter_stream();
        SetGlobal("out", ref);
        EXPECT_EQ(Run(code), runs);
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
    Bytes largest = {0x00, 0x00, 0x00, 0x01};
    largest.resize(4 + 16 * 1024 * 1024, 'x');
    EXPECT_TRUE(Load(largest, "result = strlen(input:readString())"));
    EXPECT_EQ(Result(), "16777216");
    EXPECT_EQ(m_host.calls, 2);
    EXPECT_TRUE(LuaErrors().empty());
}

// A length within the limit but past the data the stream holds (a damaged
// file) is refused too, as far as the host lets the reader tell: the string
// is not read as that many bytes of padding, so the object's data cannot
// grow. A host that reports what it delivered says so; a host that leaves
// the rest of the buffer alone shows it; a host that fills it itself cannot
// tell, and its strings are taken as they come.
TEST_F(StreamTest, StringLengthPastTheDataIsRefused)
{
    struct Case {
        const char *what;
        StreamIOFn read;
        bool reported;
        Bytes data;
        const char *result;
    } cases[] = {
        {"reporting host, length past the data", reinterpret_cast<StreamIOFn>(ReportingRead), true,
         {100, 0, 0, 0, 'a', 'b', 'c'}, "0 0"},
        {"reporting host, one byte short", reinterpret_cast<StreamIOFn>(ReportingRead), true,
         {4, 0, 0, 0, 'a', 'b', 'c'}, "0 0"},
        {"reporting host, all there", reinterpret_cast<StreamIOFn>(ReportingRead), true,
         {3, 0, 0, 0, 'a', 'b', 'c', 7}, "3 7"},
        {"host leaving the buffer, length past the data", ReadBytes, false,
         {0x00, 0x00, 0x10, 0x00, 'a', 'b', 'c'}, "0 0"},
        {"host leaving the buffer, all there", ReadBytes, false,
         {20, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
          's', 't', 7},
         "20 7"},
        // Too short for the mark to tell: at most a few bytes of padding.
        {"host leaving the buffer, a short string", ReadBytes, false, {5, 0, 0, 0, 'a', 'b'}, "5 0"},
        {"host filling the buffer with zeros", ZeroFillingRead, false, {100, 0, 0, 0, 'a'}, "100 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SIO_reported_reads = c.reported;
        EXPECT_TRUE(Load(c.data, "local s = input:readString() result = strlen(s) .. ' ' .. input:readByte()",
                         c.read));
        EXPECT_EQ(Result(), c.result);
    }
    SIO_reported_reads = false;
    EXPECT_TRUE(LuaErrors().empty());
}

// A double is stored as its own eight bytes, whatever they are: a
// signalling NaN read back, kept in the object and saved again is the same
// NaN, not a quieted one.
TEST_F(StreamTest, DoublesAreStoredExactly)
{
    const Bytes patterns[] = {
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F},  // signalling NaN
        {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xF5, 0xFF},  // negative signalling NaN with a payload
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F},  // quiet NaN
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // the smallest subnormal
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},  // -0
    };
    for (const Bytes &bytes : patterns) {
        ASSERT_TRUE(Load(bytes, "kept = {value = input:readDouble()}"));
        ASSERT_TRUE(Save("local v = kept.value out:writeDouble(v)"));
        EXPECT_EQ(m_host.data, bytes);
    }
    EXPECT_TRUE(LuaErrors().empty());
}

// The counting run uses the same writers as the save: the same bytes are
// counted as written, and an argument the save refuses is refused in the
// counting run too, at the same point and with the same message.
TEST_F(StreamTest, CountingAndSavingAgree)
{
    struct Case {
        const char *code;
        const char *error;
    } cases[] = {
        {"out:writeDouble(nil)", "bad argument #1 to 'writeDouble' (number expected, got nil)"},
        {"out:writeInt(5) out:writeDouble(nil) out:writeInt(6)", "bad argument #1 to 'writeDouble'"},
        {"out:writeString(nil)", "bad argument #1 to 'writeString' (string expected, got nil)"},
        {"out:writeString({})", "bad argument #1 to 'writeString' (string expected, got table)"},
        {"out:writeString(1 < 2)", nullptr},
        {"out:writeString()", nullptr},
        {"out:writeBoolean()", nullptr},
        {"out:writeByte('7') out:writeDouble('0.5') out:writeString(12)", nullptr},
        {"out:writeString(strrep('x', 16777216))", nullptr},
        {"out:writeInt(1) out:writeString(strrep('x', 16777217))",
         "writeString: a string of 16777217 bytes is longer than the 16777216 bytes a stored string may hold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Save(c.code), c.error == nullptr);
        const std::vector<std::string> saveErrors = LuaErrors();
        const double counted = Count(c.code, c.error == nullptr);
        EXPECT_EQ(counted, static_cast<double>(m_host.data.size()));
        const std::vector<std::string> countErrors = LuaErrors();
        EXPECT_EQ(saveErrors, countErrors);
        if (c.error) {
            ASSERT_EQ(saveErrors.size(), 1u);
            EXPECT_NE(saveErrors[0].find(c.error), std::string::npos) << saveErrors[0];
            EXPECT_EQ(saveErrors[0].find("counterstream.lua"), std::string::npos) << saveErrors[0];
        }
    }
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
