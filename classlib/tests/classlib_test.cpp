// CString and the arrays, as the framework and the panels use them, and
// string resources of any length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "classlib/cstring.h"
#include "classlib/dwordarray.h"
#include "classlib/obarray.h"

namespace {

TEST(CString, FormatsTextsOfAnyLength)
{
    // The lengths lie on both sides of 2048, with one far beyond, to catch a formatter with a
    // fixed buffer. The frame "<", "|7>" adds 4 bytes, and its closing part shows that the end was
    // not cut off.
    const struct {
        int length;
    } cases[] = {{0}, {1}, {2046}, {2047}, {2048}, {100000}};
    for (const auto &c : cases) {
        const std::string word(static_cast<size_t>(c.length), 'w');
        CString text;
        text.Format("<%s|%d>", word.c_str(), 7);
        EXPECT_EQ(std::string(text.GetString()), "<" + word + "|7>") << c.length;
        EXPECT_EQ(text.GetLength(), c.length + 4);
    }
}

TEST(CString, KeepsBytesAfterANul)
{
    CString text;
    // The NUL sits at index 2, so finding 'c' at index 3 proves that copying went on past it.
    // Index 5 is one past the end and reads as 0, like -1.
    text.SetBytes("ab\0cd", 5);
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_EQ(text.GetAt(3), 'c');
    EXPECT_EQ(text.GetAt(5), '\0');
    EXPECT_EQ(text.GetAt(-1), '\0');
    CString copy = text;
    EXPECT_TRUE(copy == text);
    // Null bytes give an empty text even though the length says 3.
    text.SetBytes(nullptr, 3);
    EXPECT_TRUE(text.IsEmpty());
}

// Positions and counts outside the text are clamped. Mid(-3, 2) starts at 0 and still takes two
// bytes, "Be"; a start past the end or a negative Right count gives an empty text.
TEST(CString, PiecesAndSearches)
{
    const CString text("Before Objects");
    const struct {
        CString got;
        const char *expected;
    } cases[] = {
        {text.Left(6), "Before"}, {text.Left(0), ""},        {text.Left(99), "Before Objects"},
        {text.Mid(7), "Objects"}, {text.Mid(7, 3), "Obj"},   {text.Mid(99), ""},
        {text.Mid(-3, 2), "Be"},  {text.Right(7), "Objects"}, {text.Right(99), "Before Objects"},
        {text.Right(-1), ""},
    };
    for (const auto &c : cases) EXPECT_STREQ(c.got, c.expected);
    EXPECT_EQ(text.Find("Obj"), 7);
    // The search starts at index 2, so it passes over the "e" at 1 and finds the one at 5.
    EXPECT_EQ(text.Find("e", 2), 5);
    EXPECT_EQ(text.Find("zz"), -1);
    EXPECT_EQ(text.Find("B", 99), -1);
}

TEST(CString, ReplaceDoesNotRescanWhatItPutIn)
{
    CString text("a\nb\nc");
    EXPECT_EQ(text.Replace("\n", "\r\n"), 2);
    EXPECT_STREQ(text, "a\r\nb\r\nc");
    // An empty search text matches nothing; it must neither insert nor loop.
    EXPECT_EQ(text.Replace("", "x"), 0);
    CString same("aa");
    // Each "a" turns into two, and scanning the inserted ones again would never end. Two
    // replacements give four letters.
    EXPECT_EQ(same.Replace("a", "aa"), 2);
    EXPECT_STREQ(same, "aaaa");
}

TEST(CString, BufferForAWriter)
{
    CString text("old");
    char *buffer = text.GetBuffer(10);
    std::strcpy(buffer, "new text");
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 8);
    EXPECT_STREQ(text, "new text");
    // GetBuffer keeps the present characters, so releasing at 3 leaves the first three of "new
    // text".
    text.GetBuffer(20);
    text.ReleaseBuffer(3);
    EXPECT_STREQ(text, "new");
}

TEST(CString, LoadsStringResourcesWhole)
{
    // String blocks hold 16 ids: 3, 4 and 5 share block 1, and 103 and 104 share block 7. Ids 4
    // and 104 therefore test an empty slot in a block that exists. A failed load must leave the
    // text as it was, and the 3000 characters must arrive uncut.
    const struct {
        unsigned id;
        bool found;
        std::string text;
    } cases[] = {
        {3, true, "three"}, {5, true, "Lines"}, {103, true, "Nb caracters"},
        {200, true, std::string(3000, 'x')}, {4, false, "unchanged"}, {104, false, "unchanged"},
        {9999, false, "unchanged"},
    };
    for (const auto &c : cases) {
        CString text("unchanged");
        EXPECT_EQ(text.LoadString(c.id), c.found) << c.id;
        EXPECT_EQ(std::string(text.GetString()), c.text) << c.id;
    }
}

TEST(Arrays, IndexesOutsideAreIgnored)
{
    CDWordArray words;
    EXPECT_EQ(words.Add(10), 0);
    EXPECT_EQ(words.Add(20), 1);
    // The list is now 10, 15, 20. The next three calls name positions outside it and change
    // nothing.
    words.InsertAt(1, 15);
    words.InsertAt(9, 99);
    words.SetAt(5, 1);
    words.RemoveAt(-1);
    EXPECT_EQ(words.GetSize(), 3);
    EXPECT_EQ(words[1], 15u);
    EXPECT_EQ(words.GetAt(3), 0u);
    // With 10, 15, 20, 15 in the list, RemoveValue takes out both 15s, not just the first, and 10,
    // 20 remain.
    words.Add(15);
    EXPECT_EQ(words.RemoveValue(15), 2);
    EXPECT_EQ(words.GetSize(), 2);
    EXPECT_EQ(words[1], 20u);
    words.RemoveAll();
    EXPECT_TRUE(words.IsEmpty());
}

TEST(Arrays, ObjectArrayHoldsPointersItDoesNotOwn)
{
    struct CThing : CObject {
        explicit CThing(int *deaths) : m_deaths(deaths) {}
        ~CThing() override { ++*m_deaths; }
        int *m_deaths;
    };
    // Declared before the things, because the destructors of a and b still write to it when the
    // test's scope ends.
    int deaths = 0;
    CObArray things;
    CThing a(&deaths), b(&deaths);
    things.Add(&a);
    things.Add(&b);
    EXPECT_EQ(things.GetAt(1), &b);
    EXPECT_EQ(things.GetAt(2), nullptr);
    things.RemoveAll();
    EXPECT_EQ(deaths, 0);
    CObject *owned = new CThing(&deaths);
    delete owned;  // through the base: the virtual destructor runs the thing's own
    EXPECT_EQ(deaths, 1);
}

}  // namespace
