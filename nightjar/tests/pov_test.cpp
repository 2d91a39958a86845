// Class Pov: the native write against a recording export, and the Lua
// statements as the lines they write.
#include "script_fixture.h"

namespace {

struct PieceLog {
    std::vector<std::string> pieces;
};

// The host's output: the file id is the log to record into.
void __stdcall RecordPiece(HostId fileID, const char *text)
{
    static_cast<PieceLog *>(fileID)->pieces.push_back(text);
}

class PovTest : public ScriptTest {
protected:
    // Runs the code with p bound to a fresh Pov writing into m_log.
    bool Write(const std::string &code)
    {
        m_log.pieces.clear();
        const CLS_Bound pov = POV_pov(RecordPiece, &m_log);
        SetGlobal("p", pov.Ref());
        return Run(code);
    }

    const std::vector<std::string> &Pieces() const { return m_log.pieces; }

    std::string Text() const
    {
        std::string text;
        for (const std::string &piece : m_log.pieces) text += piece;
        return text;
    }

    PieceLog m_log;
};

// One output call per piece, then the line end; a bad piece ends the call
// where it stands, without a line end.
TEST_F(PovTest, WritePiecesAndArgumentErrors)
{
    struct Case {
        const char *code;
        std::vector<std::string> pieces;
        const char *error;
    } cases[] = {
        {"p:write('a', 1, 'b')", {"a", "1", "b", "\n"}, nullptr},
        {"p:write()", {"\n"}, nullptr},
        {"p:write(0.1)", {"0.1", "\n"}, nullptr},
        {"p:write(1/3)", {"0.3333333333333333", "\n"}, nullptr},
        {"p:write(100)", {"100", "\n"}, nullptr},
        {"p:write(1e20, -0.5)", {"1e+20", "-0.5", "\n"}, nullptr},
        {"p:write('')", {"", "\n"}, nullptr},
        // A true piece goes by the reading rules; the pieces after it are read as before.
        {"p:write(1 < 2, 'a', 2.5, 1 < 2, -0)", {"1", "a", "2.5", "1", "-0", "\n"}, nullptr},
        {"p:write('x', nil, 'y')", {"x"}, "bad argument #2 to 'write' (string expected, got nil)"},
        {"p:write({})", {}, "bad argument #1 to 'write' (string expected, got table)"},
        {"p:write('x', 1 > 2)", {"x"}, "bad argument #2 to 'write' (string expected, got nil)"},
        {"p:write('#declare N = ', gsub('my name', ' ', '_'))", {"#declare N = ", "my_name", "\n"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Write(c.code), c.error == nullptr);
        EXPECT_EQ(Pieces(), c.pieces);
        ExpectLuaError(c.error);
    }
}

TEST_F(PovTest, StatementLines)
{
    ASSERT_TRUE(Run("function bowl(x, y) return x * x + y end "
                    "function hole(x, y) if x < 1 then return 0 end end"));
    struct Case {
        const char *code;
        const char *text;
    } cases[] = {
        {"p:texture()", "material { texture { pigment { color rgb <1,0,1> } } }\n"},
        {"p:texture('')", "material { texture { pigment { color rgb <1,0,1> } } }\n"},
        {"p:texture('Gold')", "material { Gold }\n"},
        {"p:sphere(1, 2, 3, 0.5)", "sphere { <1,2,3>,0.5 }\n"},
        {"p:sphere(0, 0, 0)", ""},
        {"p:triangle(0,0,0, 1,0,0, 0,1,0.25)", "triangle { <0,0,0>,<1,0,0>,<0,1,0.25> }\n"},
        {"p:triangle(0,0,0, 1,0,0, 0,1)", ""},
        {"p:transforms({scale={x=1,y=2,z=3}, rotate={x=10,y=20,z=-90}, translate={x=-1,y=0.5,z=7}})",
         "scale <1,2,3>\nrotate <-10,-20,90>\ntranslate <-1,0.5,7>\n"},
        {"p:heightField(0, 1, 2, 0, 1, 1, bowl)",
         "mesh {\n"
         "triangle { <0,0,0>,<0.5,0,0.25>,<0,1,1> }\n"
         "triangle { <0.5,1,1.25>,<0.5,0,0.25>,<0,1,1> }\n"
         "triangle { <0.5,0,0.25>,<1,0,1>,<0.5,1,1.25> }\n"
         "triangle { <1,1,2>,<1,0,1>,<0.5,1,1.25> }\n"
         "}\n"},
        // A vertex without a height leaves its triangle out.
        {"p:heightField(0, 2, 2, 0, 1, 1, hole)",
         "mesh {\n"
         "}\n"},
        {"p:heightField(0, 1, 2, 0, 1, 1, hole)",
         "mesh {\n"
         "triangle { <0,0,0>,<0.5,0,0>,<0,1,0> }\n"
         "triangle { <0.5,1,0>,<0.5,0,0>,<0,1,0> }\n"
         "}\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(Write(c.code));
        EXPECT_EQ(Text(), c.text);
    }
    EXPECT_TRUE(LuaErrors().empty());
}

// Every completed write is one line; a statement's pieces are separate calls.
TEST_F(PovTest, SpherePiecesAreSeparateCalls)
{
    EXPECT_TRUE(Write("p:sphere(1, 2, 3, 4)"));
    const std::vector<std::string> expected = {"sphere { <", "1", ",", "2", ",", "3", ">,", "4", " }", "\n"};
    EXPECT_EQ(Pieces(), expected);
}

// A number written to the export reads as the script's own tostring and ..
// give it: the %.16g text, for the numbers where a shortcut would differ.
TEST_F(PovTest, ExportedNumbersAreTheScriptsText)
{
    const struct {
        const char *expression;
        const char *text;
    } cases[] = {
        {"9.2", "9.199999999999999"},
        {"0.1 + 0.2", "0.3"},
        {"1e-5", "1e-05"},
        {"0.0001", "0.0001"},
        {"0.0625", "0.0625"},
        {"2^53 + 2", "9007199254740994"},
        {"1e16", "1e+16"},
        {"-0", "-0"},
        {"5e-324", "4.940656458412465e-324"},
        {"1.7976931348623157e308", "1.797693134862316e+308"},
        {"1/0", "inf"},
        {"-1/0", "-inf"},
        {"0/0", "nan"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string x = std::string("(") + c.expression + ")";
        EXPECT_TRUE(Write("p:write(" + x + ", tostring(" + x + "), '' .. " + x + ")"));
        const std::vector<std::string> expected = {c.text, c.text, c.text, "\n"};
        EXPECT_EQ(Pieces(), expected);
    }
    EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(PovTest, ErrorsInStatements)
{
    EXPECT_FALSE(Write("p:write('a') p:transforms({rotate={x=0,y=0,z=0}})"));
    EXPECT_EQ(Text(), "a\n");
    EXPECT_EQ(LuaErrors().size(), 1u);
}

// An instance a script made itself has no export to write to.
TEST_F(PovTest, WriteOnScriptMadeInstanceIsAnError)
{
    EXPECT_FALSE(Run("local p = new('Pov') p:write('x')"));
    const std::vector<std::string> errors = LuaErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("write"), std::string::npos) << errors[0];
}

}  // namespace
