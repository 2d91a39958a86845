// The root of the class library's objects: a virtual destructor, so that an
// object owned through a base pointer is destroyed as what it is.
#pragma once

// Base of the library's polymorphic objects (arrays, applications, interfaces).
class CObject {
public:
    virtual ~CObject() = default;   // destroys the most derived object
protected:
    CObject() = default;
};
