/*
 * Gives a test a live panel and object, and loads data before attaching so the panel shows it.
 */
#include "panel_fixture.h"

void CPanelFixture::SetUp()
{
    CPluginFixture::SetUp();
    if (HasFatalFailure()) return;
    m_panel = m_type->fnCreatePanel(m_host.hwnd());
    m_window = FindWindowExA(m_host.hwnd(), nullptr, MAKEINTATOM(32770), nullptr);
    ASSERT_NE(m_window, nullptr);
    m_object = Create();
    ASSERT_NE(m_object, nullptr);
}

void CPanelFixture::TearDown()
{
    // TearDown also runs after a failed SetUp, so either may be null.
    if (m_panel) m_type->fnFreePanel(m_panel);
    if (m_object) m_type->fnDestroy(m_object);
}

void CPanelFixture::Attach(const std::vector<uint8_t> &data)
{
    LoadObject(m_type, m_object, data);
    m_type->fnAttachPanel(m_object);
}
