// An array of 32-bit words; the framework keeps instance pointers in one
// (pointers are 32 bits wide in the host's process).
#pragma once

#include <cstdint>

#include "classlib/typed_array.h"

// Ordered list of unsigned 32-bit words, indexed from 0.
class CDWordArray : public CTypedArray<uint32_t> {};
