// CFileDialog over the common dialogs.
#include "classlib/cfiledialog.h"

#include <cstring>

namespace {
constexpr size_t FILE_NAME_SPACE = 4096;  // room for any path the dialog returns
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char *defaultExtension, const char *fileName, DWORD flags,
                         const char *filter, CWnd *parent)
    : m_ofn(), m_bOpenFileDialog(openFileDialog), m_fileName(FILE_NAME_SPACE, '\0')
{
    // The system wants the extension without its dot.
    if (defaultExtension) m_strDefaultExtension = defaultExtension[0] == '.' ? defaultExtension + 1 : defaultExtension;
    if (fileName) std::strncpy(m_fileName.data(), fileName, FILE_NAME_SPACE - 1);
    if (filter) {
        for (const char *c = filter; *c; ++c) m_filter.push_back(*c == '|' ? '\0' : *c);
        m_filter.push_back('\0');
        m_filter.push_back('\0');
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileName.data();
    m_ofn.nMaxFile = FILE_NAME_SPACE;
    m_ofn.lpstrDefExt = m_strDefaultExtension.IsEmpty() ? nullptr : m_strDefaultExtension.GetString();
    m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
    // Without an owner the dialog belongs to the active window, which it disables while it runs.
    if (!m_ofn.hwndOwner) {
        HWND active = ::GetActiveWindow();
        m_ofn.hwndOwner = active ? ::GetAncestor(active, GA_ROOT) : nullptr;
    }
    const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_fileName.data());
}
