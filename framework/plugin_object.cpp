// CPluginObject: defaults, host-service wrappers, stream helpers and Emit.
#include "framework/plugin_object.h"

#include <cstdarg>
#include <vector>

#include "framework/host_request.h"
#include "stream_read.h"

CPluginObject::CPluginObject(ObjectTypeBlock *typeBlock) : m_pTypeBlock(typeBlock) {}

CPluginObject::~CPluginObject() = default;

int CPluginObject::GetTextureName(int32_t, char *)
{
    return PR_NO_SUCH_ITEM;
}

int CPluginObject::BuildWireframe(int32_t, int32_t, int32_t)
{
    return 0;
}

int CPluginObject::GetInside(double *, double *, double *, int32_t *result, int32_t)
{
    if (result) *result = 0;
    return 0;
}

int CPluginObject::ValueChanged(int32_t, double)
{
    return 0;
}

int CPluginObject::Notify(int32_t)
{
    return 0;
}

bool CPluginObject::GetControlInfo(int32_t, ControlInfoRecord *)
{
    return false;
}

int CPluginObject::PostPrint()
{
    m_nState |= STATE_PRINTED;
    return 0;
}

int CPluginObject::PrintAgain(int32_t)
{
    return 0;
}

int CPluginObject::PostPrintAgain()
{
    m_nState |= STATE_PRINTED;
    return 0;
}

bool CPluginObject::OnCreated()
{
    return true;
}

void CPluginObject::SetSceneBlock(SceneServicesBlock *) {}

// The counting mode is left again even when Save throws.
int CPluginObject::GetStreamSize()
{
    struct CCounting {
        CPluginObject &object;
        explicit CCounting(CPluginObject &o) : object(o) { object.m_bCounting = true; object.m_nCount = 0; }
        ~CCounting() { object.m_bCounting = false; }
    } counting(*this);
    Save();
    return m_nCount;
}

// Every host service is looked up when it is needed; a host that left its
// field empty gets no call (a null call would crash inside the host's request).
int CPluginObject::GetHostAttributes(AttributeRecord *record)
{
    return m_pTypeBlock->fnGetObjectAttributes ? m_pTypeBlock->fnGetObjectAttributes(this, record) : PR_NO_SERVICE;
}

int CPluginObject::HostCall148(int32_t a, int32_t b)
{
    return m_pTypeBlock->fnHostService148 ? m_pTypeBlock->fnHostService148(this, a, b) : PR_NO_SERVICE;
}

int CPluginObject::HostCall164(int32_t a)
{
    return m_pTypeBlock->fnHostService164 ? m_pTypeBlock->fnHostService164(this, a) : PR_NO_SERVICE;
}

int CPluginObject::HostCall168(int32_t a, int32_t b)
{
    return m_pTypeBlock->fnHostService168 ? m_pTypeBlock->fnHostService168(this, a, b) : PR_NO_SERVICE;
}

int CPluginObject::HostRedraw(int32_t code)
{
    return m_pTypeBlock->fnObjectChanged ? m_pTypeBlock->fnObjectChanged(this, code) : PR_NO_SERVICE;
}

void CPluginObject::BeginStream(StreamIOFn stream, int32_t loadExtra)
{
    m_pfnStream = stream;
    m_nLoadExtra = loadExtra;
}

void CPluginObject::Transfer(void *p, int32_t n)
{
    if (n <= 0) return;
    if (m_bCounting)
        m_nCount += n;
    else if (m_pfnStream)
        m_pfnStream(g_hostContext, p, n);
}

void CPluginObject::WriteByte(const uint8_t *p) { Transfer(const_cast<uint8_t *>(p), 1); }
void CPluginObject::WriteInt(const int32_t *p) { Transfer(const_cast<int32_t *>(p), 4); }
void CPluginObject::WriteDouble(const double *p) { Transfer(const_cast<double *>(p), 8); }
void CPluginObject::WriteBytes(const void *p, int32_t n) { Transfer(const_cast<void *>(p), n); }

void CPluginObject::WriteString(const CString &text)
{
    const int32_t length = text.GetLength();
    WriteInt(&length);
    if (length > 0) WriteBytes(text.GetString(), length);
}

// Reading never counts: the host asks for the size only before a save.
void CPluginObject::ReadBytes(void *p, int32_t n)
{
    if (n > 0 && m_pfnStream) m_pfnStream(g_hostContext, p, n);
}

void CPluginObject::ReadByte(uint8_t *p) { ReadBytes(p, 1); }
void CPluginObject::ReadInt(int32_t *p) { ReadBytes(p, 4); }
void CPluginObject::ReadDouble(double *p) { ReadBytes(p, 8); }

// A string the stream cannot deliver in full (its stored length runs past
// the object's data: damaged data) is treated as a length of 0: the text
// keeps its value, and the bytes the data did not hold are neither kept nor
// saved back as padding.
void CPluginObject::ReadString(CString &text)
{
    int32_t length = 0;
    ReadInt(&length);
    if (length <= 0 || length > MAX_STORED_STRING || !m_pfnStream) return;
    std::vector<char> bytes(static_cast<size_t>(length));
    if (!stream_read_complete(m_pfnStream, g_hostContext, bytes.data(), length, stream_reports_delivered())) return;
    text.SetBytes(bytes.data(), length);
}

// Formatting goes through CString, whose buffer takes the text's own size
// when a line is longer than usual: the writer always gets the whole text.
void CPluginObject::Emit(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    EmitText(text);
}

void CPluginObject::EmitText(const char *text)
{
    if (g_writer) g_writer(g_hostContext, text);
}
