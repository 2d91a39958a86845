// Single-byte text of any length. The characters live in a buffer sized to
// the text, so no operation has a fixed limit; a text may hold NUL bytes when
// it was given a length (stored data, for one), and c_str()/the conversion to
// const char * always ends with a NUL.
#pragma once

#include <windows.h>  // LoadString is a macro of it; the declaration must see it

#include <cstdarg>
#include <string>


// Text value with the operations the framework and the panels use.
class CString {
public:
    CString() = default;
    CString(const char *text);                    // copies a NUL-terminated text (null: empty)
    CString(const char *text, int length);        // copies exactly length bytes
    CString(const CString &) = default;
    CString &operator=(const CString &) = default;
    CString &operator=(const char *text);         // replaces with a NUL-terminated text

    int GetLength() const { return static_cast<int>(m_text.size()); }  // bytes, NUL not counted
    bool IsEmpty() const { return m_text.empty(); }                    // no characters
    void Empty() { m_text.clear(); }                                   // makes it empty
    const char *GetString() const { return m_text.c_str(); }           // NUL-terminated characters
    operator const char *() const { return m_text.c_str(); }           // same as GetString
    char GetAt(int index) const;                                       // one byte, 0 outside

    CString &operator+=(const CString &other);                         // appends
    bool operator==(const CString &other) const { return m_text == other.m_text; }

    void SetBytes(const char *bytes, int length);  // replaces with exactly length bytes
    CString Left(int count) const;                 // the first count bytes
    CString Mid(int first, int count = -1) const;  // count bytes from first (-1: to the end)
    CString Right(int count) const;                // the last count bytes
    int Find(const char *what, int start = 0) const;  // index of what, or -1
    int Replace(const char *from, const char *to);    // replaces every from; the number replaced

    // Writer's buffer: at least minLength bytes the caller may fill, then
    // ReleaseBuffer(length) (or -1: up to the first NUL) sets the length.
    char *GetBuffer(int minLength);
    void ReleaseBuffer(int length = -1);

    void Format(const char *format, ...);          // printf-formatted, any length
    void FormatV(const char *format, va_list args);  // same with a va_list
    bool LoadString(unsigned id);                  // string resource id of the module; false: missing

private:
    std::string m_text;
};
