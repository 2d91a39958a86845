// The growable array under CObArray and CDWordArray: elements of one plain
// type kept in insertion order, indexed from 0.
#pragma once

#include <vector>

#include "classlib/object.h"

// A resizable array of values of type T; out-of-range indexes are ignored by
// the modifying operations and give T() when read.
template <typename T>
class CTypedArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }       // number of elements
    bool IsEmpty() const { return m_data.empty(); }                       // no element at all
    T GetAt(int index) const { return Valid(index) ? m_data[index] : T(); }  // element or T()
    void SetAt(int index, T value) { if (Valid(index)) m_data[index] = value; }  // replaces one element
    int Add(T value) { m_data.push_back(value); return GetSize() - 1; }   // appends; its index
    void InsertAt(int index, T value)                                     // inserts before index
    {
        if (index >= 0 && index <= GetSize()) m_data.insert(m_data.begin() + index, value);
    }
    void RemoveAt(int index) { if (Valid(index)) m_data.erase(m_data.begin() + index); }  // drops one
    void RemoveAll() { m_data.clear(); }                                  // empties the array
    T operator[](int index) const { return GetAt(index); }                // same as GetAt
    // Drops every element equal to value; the number dropped.
    int RemoveValue(T value)
    {
        const int before = GetSize();
        for (int i = GetSize() - 1; i >= 0; --i)
            if (m_data[i] == value) RemoveAt(i);
        return before - GetSize();
    }

private:
    bool Valid(int index) const { return index >= 0 && index < GetSize(); }
    std::vector<T> m_data;
};
