// The scene-services interface: records the host's scene-services block and
// writes the scene hooks into it. Each hook forwarder calls one virtual
// operation of g_pScene; the defaults answer what the host expects of a
// plug-in that does nothing at that hook.
#pragma once

#include "framework/plugin_interface.h"

class CObjectTypeInterface;

// Base of a plug-in's scene-services interface (interface type 2).
class CSceneInterface : public CPluginInterface {
public:
    CSceneInterface(int32_t version, const uint8_t *id);  // becomes g_pScene

    int Connect(void *block) override;                    // checks, then writes the hooks

    virtual void Reset();                                          // nothing
    virtual int OnSceneNotify(HostHandle handle, int32_t code);    // code 1 to the object type; 0
    virtual int OnHook692(int32_t a, int32_t b, int32_t c, int32_t d);  // 0
    virtual int OnExport(HostId fileID, int32_t phase, OutputFn output);  // 0: nothing to write
    virtual int OnHook656(int32_t a);                              // 0
    virtual int OnHook660(int32_t a, int32_t b, int32_t c);        // 0
    virtual int OnHook664(int32_t a, int32_t b, int32_t c);        // 0
    virtual int OnHook668(int32_t a, int32_t b);                   // 0
    virtual int OnHook672(int32_t a, int32_t b, int32_t c);        // 0
    virtual void OnHook676(int32_t a, int32_t b);                  // nothing
    virtual void OnHook680(int32_t a);                             // nothing
    virtual int OnHook684(int32_t a, int32_t b);                   // 1
    virtual int OnHook688First(int32_t a);                         // 0
    virtual void OnHook688Second(int32_t a);                       // nothing
    virtual int OnHook696(int32_t a);                              // 0 (scene revision 210 and later)

    SceneServicesBlock *GetSceneBlock() { return static_cast<SceneServicesBlock *>(GetBlock()); }  // GetBlock, typed

    CObjectTypeInterface *m_pObjectType = nullptr;  // the plug-in's object type
};

extern CSceneInterface *g_pScene;  // the library's scene-services interface
