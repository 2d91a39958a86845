// The scene plughost keeps in place of the modeller's: textures and objects,
// each with a host handle; every request that reaches a plug-in object goes
// through here, so that the object is in the scene before the plug-in first
// hears of it and leaves the scene only after the plug-ins were told.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "current.h"
#include "host_blocks.h"

struct CObjectType;

// The most stored data plughost keeps for one object: far beyond any
// object's (a script's strings are at most 16 MiB each), and small enough
// that a scene of such objects is still written as base64 text.
constexpr size_t MAX_STORED_DATA = 256u << 20;
class CPluginSet;

struct CTexture {
    HostHandle m_handle = 0;
    std::string m_name;
    std::string m_pov;            // the text inside texture { }
};

struct CSceneObject {
    HostHandle m_handle = 0;
    std::string m_name;
    const CObjectType *m_type = nullptr;
    Instance m_instance = nullptr;
    double m_scale[3] = {1, 1, 1};
    double m_rotate[3] = {0, 0, 0};      // degrees, the modeller's sense
    double m_translate[3] = {0, 0, 0};
    std::string m_texture;               // empty: none
    bool m_declare = false;              // write as a declaration and reference it
    uint32_t m_state = 0;                // as fnChangeState last returned it
    bool m_loaded = false;               // made from stored data (fnLoad), which m_stored holds
    std::vector<uint8_t> m_stored;

    std::string Describe() const;  // "object Box1 (type Box)", for messages
};

// An optional fixed camera; without one the export frames the scene's extent.
struct CCamera {
    bool m_set = false;
    double m_location[3] = {0, 0, 0};
    double m_lookAt[3] = {0, 0, 0};
    double m_angle = 40;
};

class CScene {
public:
    // Becomes the scene in use (CCurrent<CScene>), which the host's services
    // answer from, until it is destroyed.
    explicit CScene(const CPluginSet &plugins);
    ~CScene();  // removes every object
    CScene(const CScene &) = delete;
    CScene &operator=(const CScene &) = delete;

    CTexture &AddTexture(const std::string &name, const std::string &pov);
    // Places an object of the type, with the name, transforms, texture and
    // declare flag of the prototype, in the scene, then creates its instance
    // (fnCreate). An empty name is made from the type's pattern.
    CSceneObject &AddObject(const CObjectType &type, const CSceneObject &prototype);
    void InitObject(CSceneObject &object);                                     // fnInit
    void LoadObject(CSceneObject &object, const std::vector<uint8_t> &data);  // fnLoad
    void SetDeclare(CSceneObject &object, bool declare);                      // state bit 1
    void ClearPrinted();                                                       // state bit 8, every object
    // fnValueChanged as the modeller calls it when a number field of the
    // object's panel is edited: the object is made current first (fnNotify 1)
    // and stops being current afterwards (fnNotify 2).
    int32_t ChangeValue(CSceneObject &object, int32_t id, double value);
    // A number field set from outside the panel (--value, a scene's
    // "values"): for a plug-in that can list an object's controls (Nightjar),
    // the id must be one of its number fields, and the value is kept within
    // the field's range and decimals as the field keeps a typed number (said
    // as a warning when it moved); then ChangeValue. `what` names the
    // setting in the messages.
    int32_t SetNumber(CSceneObject &object, int32_t id, double value, const std::string &what);
    // fnGetStreamSize, then fnSave; a block whose length disagrees is refused.
    std::vector<uint8_t> SaveObject(const CSceneObject &object);
    // Tells the plug-ins (fnSceneNotify), then destroys every instance.
    void RemoveAll();
    // Every object removed (RemoveAll) and every texture, the camera and the
    // browse answer forgotten: an empty scene, to be loaded again.
    void Clear();
    // The object made again as one of the type (its own after its library was
    // loaded anew, say): the plug-ins are told it was removed, its instance is
    // destroyed and a new one created (fnCreate) under a new handle, in the
    // same place of the list with the same name and transforms; the caller
    // loads it. A type that makes no object leaves it without one and throws.
    void Remake(CSceneObject &object, const CObjectType &type);

    const std::vector<std::unique_ptr<CSceneObject>> &Objects() const { return m_objects; }
    const std::vector<std::unique_ptr<CTexture>> &Textures() const { return m_textures; }
    CSceneObject *FindObject(const std::string &name) const;
    CTexture *FindTexture(const std::string &name) const;
    CSceneObject *ObjectByHandle(HostHandle handle) const;
    CTexture *TextureByHandle(HostHandle handle) const;
    CSceneObject *ObjectByInstance(Instance instance) const;
    const CPluginSet &Plugins() const { return m_plugins; }

    // Names made from a type's pattern: one integer conversion (%d, %03d, %i,
    // %u, %x) and "%%"; anything else is never used as a format. Returns ""
    // for an unusable pattern. Other characters become '_', so that the name
    // is a POV-Ray identifier.
    static std::string FormatName(const std::string &pattern, int number);
    // Letters, digits and '_', not starting with a digit, 1 to 127 characters.
    static bool IsIdentifier(const std::string &name);

    CCamera m_camera;
    bool m_hasBrowse = false;   // the scene's answer to fnBrowseFile
    std::string m_browse;

private:
    std::string NewName(const CObjectType &type);
    void Notify(const CSceneObject &object, int32_t event);  // fnNotify, when the type has it
    void ChangeState(CSceneObject &object, uint32_t bit, bool on);  // fnChangeState, when the type has it
    void ForgetName(const std::string &name);
    void Destroy(CSceneObject &object);  // fnSceneNotify removed, then fnDestroy
    void Create(CSceneObject &object);   // fnCreate; null or a taken instance throws

    const CPluginSet &m_plugins;
    std::vector<std::unique_ptr<CSceneObject>> m_objects;
    std::vector<std::unique_ptr<CTexture>> m_textures;
    std::unordered_map<HostHandle, CSceneObject *> m_byHandle;
    std::unordered_map<HostHandle, CTexture *> m_textureByHandle;
    std::unordered_map<Instance, CSceneObject *> m_byInstance;
    std::unordered_set<std::string> m_names;          // objects and textures
    std::map<const CObjectType *, int> m_counters;    // last number used per type
    CCurrent<CScene> m_current{*this};                // last: in use once complete
};
