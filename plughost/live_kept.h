// Objects kept while their type is gone: when a changed script no longer
// registers a type (or fails before it does), its objects stay in the scene
// as objects of a stand-in type of plughost's own, of the same name and
// identifier. The stand-in holds the object's stored data as it was, saves
// it back byte for byte, and draws, exports and shows nothing; once the
// script registers the type again, the object is made again from that data.
#pragma once

#include <cstdint>
#include <vector>

struct CObjectType;
struct CSceneObject;

class CKeptTypes {
public:
    // The stand-in for a type of the plug-ins, of its name and identifier;
    // one for each, made once and kept for the process's life, so that
    // objects moved back and forth never leave one behind.
    static const CObjectType &For(const CObjectType &type);
    static bool IsKept(const CObjectType &type);
    // Gives a kept object (made with the stand-in) its stored data: what it
    // saves, and what it is made again from.
    static void Hold(CSceneObject &object, const std::vector<uint8_t> &data);
    static const std::vector<uint8_t> &Held(const CSceneObject &object);
};
