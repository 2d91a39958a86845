// The object-type interface: connects to the host's object-type block,
// writes the type's names, flags and forwarders into it, and creates,
// copies and initialises the type's objects and its one panel. The
// forwarders are plain functions the host calls; they find this interface
// through g_pObjectType and the panel through g_pPanel.
#pragma once

#include <windows.h>

#include "classlib/dwordarray.h"
#include "framework/plugin_interface.h"

class CPluginObject;
class CPluginPanel;
class CSceneInterface;

// The values an object type registers with: its block's names and flags
// and its resources.
struct CObjectTypeInfo {
    const char *typeName;     // typeName of the block
    const char *namePattern;  // namePattern: one integer conversion
    int32_t typeFlags;        // typeFlags
    int panelTemplateId;      // dialog resource of the panel
    int bitmapId;             // bitmap resource of the type's button
};

// Base of a plug-in's object-type interface (interface type 1).
class CObjectTypeInterface : public CPluginInterface {
public:
    CObjectTypeInterface(int32_t version, const uint8_t *id, const CObjectTypeInfo &info);  // becomes g_pObjectType
    ~CObjectTypeInterface() override;                          // forgets the instances, deletes none

    int Connect(void *block) override;                         // checks, then FillBlock

    virtual void FillBlock(ObjectTypeBlock *block);            // names, flags, forwarders
    virtual CPluginPanel *CreatePanel(HWND parent);            // the panel as a child of parent
    virtual int AttachPanel(CPluginPanel *panel, CPluginObject *object);  // shows object in panel; 0
    virtual int PanelValueChanged(CPluginObject *object, int32_t id, double value);   // via g_pPanel, else 0
    virtual int PanelGetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info);  // same
    virtual void ReservedOperation(int32_t a, int32_t b);      // does nothing
    virtual CPluginObject *CreateObject(void *hostArg);        // a new instance, or null
    virtual int CopyObject(CPluginObject *destination, CPluginObject *source) = 0;  // the class's copy
    virtual int InitObject(CPluginObject *object);             // object->Init()
    virtual int GetPanelTemplateId();                          // dialog resource of the panel
    virtual int GetBitmapId();                                 // bitmap resource of the type's button
    virtual void Reset();                                      // forgets the scene interface
    virtual void OnObjectRemoved(HostHandle handle);           // a host object is going away

    virtual const char *GetTypeName();                         // typeName of the block
    virtual const char *GetNamePattern();                      // namePattern: one integer conversion
    virtual int32_t GetTypeFlags();                            // typeFlags
    virtual CPluginObject *NewObject(ObjectTypeBlock *typeBlock) = 0;  // an object of the concrete class
    virtual CPluginPanel *NewPanel() = 0;                      // the concrete panel, without window

    void SetSceneInterface(CSceneInterface *scene) { m_pScene = scene; }  // link made at start-up
    void ForgetObject(CPluginObject *object);                  // drops object from m_instances
    CPluginObject *GetInstance(int index) const;               // entry index of m_instances

    CSceneInterface *m_pScene = nullptr;         // the plug-in's scene-services interface
    SceneServicesBlock *m_pSceneBlock = nullptr; // cache of its block, refreshed before use
    CDWordArray m_instances;                     // live objects in creation order (not owned)
    CObjectTypeInfo m_info;                      // names, flags and resources
};

// An object type whose objects are TObject (with CopyFrom) shown in a TPanel.
template <class TObject, class TPanel>
class CObjectTypeOf : public CObjectTypeInterface {
public:
    using CObjectTypeInterface::CObjectTypeInterface;

    int CopyObject(CPluginObject *destination, CPluginObject *source) override  // TObject's CopyFrom
    {
        static_cast<TObject *>(destination)->CopyFrom(*static_cast<TObject *>(source));
        return 0;
    }
    CPluginObject *NewObject(ObjectTypeBlock *typeBlock) override { return new TObject(typeBlock); }  // a TObject
    CPluginPanel *NewPanel() override { return new TPanel(); }  // a TPanel, without window
};

extern CObjectTypeInterface *g_pObjectType;  // the library's object-type interface
extern CPluginPanel *g_pPanel;               // the panel, once the host asked for it
