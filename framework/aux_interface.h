// The auxiliary interface, bound to the plug-in's object type: it writes the
// object type's identifier and fifteen operations into the host's auxiliary
// block. What the operations mean is the host's; each forwarder calls one
// virtual operation of g_pAux, whose defaults give the host's expected
// answers.
#pragma once

#include "framework/plugin_interface.h"

class CObjectTypeInterface;

// Major revision of the auxiliary block the framework speaks.
constexpr int32_t AUXILIARY_MAJOR = 1;

// Base of a plug-in's auxiliary interface (interface type 8).
class CObjectAuxInterface : public CPluginInterface {
public:
    CObjectAuxInterface(int32_t version, const uint8_t *id);  // becomes g_pAux
    ~CObjectAuxInterface() override;                          // clears g_pAux

    int Connect(void *block) override;  // checks, then the bound type's identifier and the operations

    virtual void Reserved1();           // never called
    virtual void Reserved2();           // never called
    virtual void OnAux176(int32_t a, int32_t b, int32_t c, int32_t d);             // nothing
    virtual void OnAux180(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);  // nothing
    virtual int OnAux184(int32_t a, int32_t b);             // 0
    virtual int OnAux188(int32_t a);                        // 0
    virtual void OnAux192(int32_t a);                       // nothing
    virtual void OnAux196(int32_t a, int32_t b);            // nothing
    virtual void OnAux200(int32_t a, int32_t b);            // nothing
    virtual int OnAux204(int32_t a, int32_t b);             // 1
    virtual void OnAux208(int32_t a, int32_t b, int32_t c); // nothing
    virtual void OnAux212(int32_t a, int32_t b, int32_t c); // nothing
    virtual void OnAux216(int32_t a, int32_t b, int32_t c); // nothing
    virtual int OnAux220(int32_t a, int32_t b);             // 9982
    virtual int OnAux224(int32_t a, int32_t b, int32_t c);  // 0
    virtual int OnAux228(int32_t a, int32_t b);             // -30
    virtual int OnAux232(int32_t a, int32_t b);             // -31

    CObjectTypeInterface *m_pObjectType = nullptr;  // the object type it is bound to
};

extern CObjectAuxInterface *g_pAux;  // the library's auxiliary interface, or null
