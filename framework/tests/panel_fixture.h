// The panel tests of the framework plug-ins: the plug-in connected as in
// CPluginFixture, its panel made inside a stand-in host window, and one new
// object of its type that a test loads and attaches as it needs.
#pragma once

#include <windows.h>

#include <vector>

#include "dialog_driver.h"
#include "test_host.h"
#include "test_window.h"

class CPanelFixture : public CPluginFixture {
protected:
    using CPluginFixture::CPluginFixture;
    void SetUp() override;     // the panel (its window found as the host window's child dialog) and an object
    void TearDown() override;  // the panel freed, the object destroyed
    // Loads the object from data and attaches it to the panel, as the host
    // does when the user picks the object.
    void Attach(const std::vector<uint8_t> &data);

    CHostWindow m_host;
    CDialogDriver m_driver;  // answers the modal windows the panel opens
    void *m_panel = nullptr;
    HWND m_window = nullptr;  // the panel's window
    Instance m_object = nullptr;
};
