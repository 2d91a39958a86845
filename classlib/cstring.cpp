// CString: the text is a std::string, so it grows as needed and keeps its
// exact length.
#include "classlib/cstring.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "classlib/resources.h"

// Wraps a std::string behind int lengths and positions. Null text counts as empty, and the
// part-taking methods clamp their arguments instead of failing. Left and Right rest on Mid, Format
// on FormatV, and GetBuffer needs a ReleaseBuffer after direct writing to set the length right.
CString::CString(const char *text) : m_text(text ? text : "") {}

CString::CString(const char *text, int length)
{
    SetBytes(text, length);
}

CString &CString::operator=(const char *text)
{
    m_text = text ? text : "";
    return *this;
}

char CString::GetAt(int index) const
{
    return index >= 0 && index < GetLength() ? m_text[index] : '\0';
}

CString &CString::operator+=(const CString &other)
{
    m_text += other.m_text;
    return *this;
}

void CString::SetBytes(const char *bytes, int length)
{
    // The length decides, not a terminator, so NUL bytes inside the range are kept.
    if (bytes && length > 0)
        m_text.assign(bytes, static_cast<size_t>(length));
    else
        m_text.clear();
}

CString CString::Mid(int first, int count) const
{
    // A negative start moves to 0 without shortening count: Mid(-2, 3) of "abcdef" is "abc". A
    // negative count means up to the end.
    if (first < 0) first = 0;
    if (first >= GetLength() || count == 0) return CString();
    const size_t n = count < 0 ? std::string::npos : static_cast<size_t>(count);
    CString result;
    result.m_text = m_text.substr(static_cast<size_t>(first), n);
    return result;
}

CString CString::Left(int count) const
{
    return count <= 0 ? CString() : Mid(0, count);
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    return count >= GetLength() ? *this : Mid(GetLength() - count);
}

int CString::Find(const char *what, int start) const
{
    if (!what || start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(what, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(const char *from, const char *to)
{
    if (!from || !*from) return 0;
    const std::string replacement = to ? to : "";
    const size_t width = std::strlen(from);
    int count = 0;
    // The search resumes behind the inserted text, so a replacement containing the pattern cannot
    // loop: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
    for (size_t at = m_text.find(from); at != std::string::npos; at = m_text.find(from, at + replacement.size())) {
        m_text.replace(at, width, replacement);
        ++count;
    }
    return count;
}

char *CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return &m_text[0];
}

void CString::ReleaseBuffer(int length)
{
    // A negative length cuts at the first NUL, dropping the padding GetBuffer added.
    if (length < 0) length = static_cast<int>(std::strlen(m_text.c_str()));
    if (length < GetLength()) m_text.resize(static_cast<size_t>(length));
}

void CString::Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char *format, va_list args)
{
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    char small[2048];  // holds every usual line; longer texts get a buffer of their own size
    const int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        m_text.clear();
    } else if (static_cast<size_t>(length) < sizeof small) {
        m_text.assign(small, static_cast<size_t>(length));
    } else {
        // Reached from 2048 characters on, as the terminator needs a byte too. m_text changes
        // after formatting, so its own text may be an argument.
        std::vector<char> big(static_cast<size_t>(length) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        m_text.assign(big.data(), static_cast<size_t>(length));
    }
    va_end(again);
}

bool CString::LoadString(unsigned id)
{
    return LoadStringResource(id, *this);
}
