// The system's open-file (or save-file) dialog: a filter of the form
// "Label|pattern|Label|pattern||", a default extension, option flags and a
// title, run modally; the chosen file's full path afterwards.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "classlib/cstring.h"
#include "classlib/cwnd.h"

// Open-file or save-file dialog.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char *defaultExtension = nullptr, const char *fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char *filter = nullptr,
                CWnd *parent = nullptr);
    CFileDialog(const CFileDialog &) = delete;
    CFileDialog &operator=(const CFileDialog &) = delete;

    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();       // IDOK with a file chosen, IDCANCEL otherwise
    CString GetPathName() const;     // full path of the chosen file

    OPENFILENAMEA m_ofn;             // the system's description; lpstrTitle may be set before DoModal

private:
    BOOL m_bOpenFileDialog;
    CString m_strDefaultExtension;
    std::vector<char> m_filter;      // the filter with NUL separators
    std::vector<char> m_fileName;    // the system writes the chosen path here
};
