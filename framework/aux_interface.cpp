// CObjectAuxInterface and the fifteen forwarders of the auxiliary block.
#include "framework/aux_interface.h"

#include <cstring>

#include "framework/host_guard.h"
#include "framework/object_type_interface.h"

// Connects the host's auxiliary block to one C++ object. Connect checks the block and stores the
// addresses of the forwarders in it, and the host then calls these plain functions. They find
// their target through g_pAux, which the constructor sets and the destructor clears, so a call
// that comes with no interface alive still gets an answer. A forwarder's answer for a missing
// object, its answer after an exception and the default of its virtual operation are the same
// value and have to be changed together.
CObjectAuxInterface *g_pAux = nullptr;

namespace {

// Operations without a result answer the host 0.
int32_t __stdcall fw_aux176(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The null test is made at each call, because the host keeps the function's address even after
    // the interface is gone.
    Guarded([&] { if (g_pAux) g_pAux->OnAux176(a, b, c, d); });
    return 0;
}

int32_t __stdcall fw_aux180(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux180(a, b, c, d, e); });
    return 0;
}

int32_t __stdcall fw_aux184(int32_t a, int32_t b)
{
    // The first 0 answers for an exception, the second for a missing interface.
    return Guarded<int32_t>(0, [&] { return g_pAux ? g_pAux->OnAux184(a, b) : 0; });
}

int32_t __stdcall fw_aux188(int32_t a)
{
    return Guarded<int32_t>(0, [&] { return g_pAux ? g_pAux->OnAux188(a) : 0; });
}

int32_t __stdcall fw_aux192(int32_t a)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux192(a); });
    return 0;
}

int32_t __stdcall fw_aux196(int32_t a, int32_t b)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux196(a, b); });
    return 0;
}

int32_t __stdcall fw_aux200(int32_t a, int32_t b)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux200(a, b); });
    return 0;
}

int32_t __stdcall fw_aux204(int32_t a, int32_t b)
{
    // The neutral answer here is 1, not 0, matching the default of OnAux204.
    return Guarded<int32_t>(1, [&] { return g_pAux ? g_pAux->OnAux204(a, b) : 1; });
}

int32_t __stdcall fw_aux208(int32_t a, int32_t b, int32_t c)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux208(a, b, c); });
    return 0;
}

int32_t __stdcall fw_aux212(int32_t a, int32_t b, int32_t c)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux212(a, b, c); });
    return 0;
}

int32_t __stdcall fw_aux216(int32_t a, int32_t b, int32_t c)
{
    Guarded([&] { if (g_pAux) g_pAux->OnAux216(a, b, c); });
    return 0;
}

int32_t __stdcall fw_aux220(int32_t a, int32_t b)
{
    // With no interface, after an exception, or with OnAux220 not overridden, the host receives
    // 9982.
    return Guarded<int32_t>(9982, [&] { return g_pAux ? g_pAux->OnAux220(a, b) : 9982; });
}

int32_t __stdcall fw_aux224(int32_t a, int32_t b, int32_t c)
{
    return Guarded<int32_t>(0, [&] { return g_pAux ? g_pAux->OnAux224(a, b, c) : 0; });
}

int32_t __stdcall fw_aux228(int32_t a, int32_t b)
{
    // An exception looks to the host like an item that does not exist.
    return Guarded<int32_t>(PR_NO_SUCH_ITEM, [&] { return g_pAux ? g_pAux->OnAux228(a, b) : PR_NO_SUCH_ITEM; });
}

int32_t __stdcall fw_aux232(int32_t a, int32_t b)
{
    return Guarded<int32_t>(-31, [&] { return g_pAux ? g_pAux->OnAux232(a, b) : -31; });
}

}  // namespace

CObjectAuxInterface::CObjectAuxInterface(int32_t version, const uint8_t *id) : CPluginInterface(IT_AUXILIARY, version, id)
{
    // The newest interface takes over the forwarders, even if an earlier one is still alive.
    g_pAux = this;
}

CObjectAuxInterface::~CObjectAuxInterface()
{
    // If a newer interface has taken over, destroying this one must not disconnect it.
    if (g_pAux == this) g_pAux = nullptr;
}

int CObjectAuxInterface::Connect(void *block)
{
    // A refused block is left as it was by the code below, and the caller gets the reason.
    const int result = Accept(block, AUXILIARY_BLOCK_MIN, AUXILIARY_MAJOR);
    if (result != PR_OK) return result;
    AuxiliaryBlock *aux = static_cast<AuxiliaryBlock *>(block);
    // The binding has to be made before Connect. Without an object type or an identifier, the
    // field keeps what the host put there.
    if (m_pObjectType && m_pObjectType->m_pId)
        std::memcpy(aux->objectTypeIdentifier, m_pObjectType->m_pId, sizeof aux->objectTypeIdentifier);
    aux->word32 = 0;
    // The order is the contract: entry 0 is fw_aux176, entry 1 fw_aux180, and so on in steps of 4
    // up to fw_aux232 in entry 14. Swapping two entries would make the host call a function with
    // the wrong arguments, which the casts keep the compiler from noticing.
    void *const operations[15] = {
        reinterpret_cast<void *>(fw_aux176), reinterpret_cast<void *>(fw_aux180),
        reinterpret_cast<void *>(fw_aux184), reinterpret_cast<void *>(fw_aux188),
        reinterpret_cast<void *>(fw_aux192), reinterpret_cast<void *>(fw_aux196),
        reinterpret_cast<void *>(fw_aux200), reinterpret_cast<void *>(fw_aux204),
        reinterpret_cast<void *>(fw_aux208), reinterpret_cast<void *>(fw_aux212),
        reinterpret_cast<void *>(fw_aux216), reinterpret_cast<void *>(fw_aux220),
        reinterpret_cast<void *>(fw_aux224), reinterpret_cast<void *>(fw_aux228),
        reinterpret_cast<void *>(fw_aux232),
    };
    for (int i = 0; i < 15; ++i) aux->fnAux[i] = operations[i];
    return PR_OK;
}

// These defaults let a derived class override only the operations it needs. The ones with a result
// return what their forwarder answers without an interface.
void CObjectAuxInterface::Reserved1() {}
void CObjectAuxInterface::Reserved2() {}
void CObjectAuxInterface::OnAux176(int32_t, int32_t, int32_t, int32_t) {}
void CObjectAuxInterface::OnAux180(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int CObjectAuxInterface::OnAux184(int32_t, int32_t) { return 0; }
int CObjectAuxInterface::OnAux188(int32_t) { return 0; }
void CObjectAuxInterface::OnAux192(int32_t) {}
void CObjectAuxInterface::OnAux196(int32_t, int32_t) {}
void CObjectAuxInterface::OnAux200(int32_t, int32_t) {}
int CObjectAuxInterface::OnAux204(int32_t, int32_t) { return 1; }
void CObjectAuxInterface::OnAux208(int32_t, int32_t, int32_t) {}
void CObjectAuxInterface::OnAux212(int32_t, int32_t, int32_t) {}
void CObjectAuxInterface::OnAux216(int32_t, int32_t, int32_t) {}
int CObjectAuxInterface::OnAux220(int32_t, int32_t) { return 9982; }
int CObjectAuxInterface::OnAux224(int32_t, int32_t, int32_t) { return 0; }
int CObjectAuxInterface::OnAux228(int32_t, int32_t) { return PR_NO_SUCH_ITEM; }
int CObjectAuxInterface::OnAux232(int32_t, int32_t) { return -31; }
