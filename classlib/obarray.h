// An array of object pointers. It does not own what it points to: the owner
// deletes the objects and empties the array.
#pragma once

#include "classlib/typed_array.h"

// Ordered list of CObject pointers, indexed from 0.
class CObArray : public CTypedArray<CObject *> {};
