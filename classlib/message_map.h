// Message maps: each dialog class lists, in one static table, which member
// function answers which window message, and for WM_COMMAND which
// notification code from which control. A class's table ends by naming its
// base class's table, so a message not listed goes on to the base class.
//
//   BEGIN_MESSAGE_MAP(CMyPanel, CPluginPanel)
//       ON_BN_CLICKED(1017, &CMyPanel::OnBrowse)
//       ON_EN_CHANGE(1016, &CMyPanel::OnNameChange)
//       ON_WM_SIZE()
//   END_MESSAGE_MAP()
//
// with DECLARE_MESSAGE_MAP() inside the class. Handlers of control
// notifications take no argument; the ON_WM_ entries call the handler of the
// fixed name and signature shown beside each.
#pragma once

#include <windows.h>

class CWnd;

// How an entry's member function is called.
enum class MessageSignature {
    Command,     // void f()                                  WM_COMMAND notification
    Size,        // void OnSize(UINT type, int cx, int cy)    WM_SIZE
    Mouse,       // void f(UINT flags, POINT point)           WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP
};

// Any member function of a window class, stored in one type; the signature
// says what it really is.
typedef void (CWnd::*MessageHandler)();

struct MessageMapEntry {
    UINT message;                 // WM_ message; 0 ends the table
    UINT code;                    // notification code (WM_COMMAND), else 0
    UINT id;                      // control identifier (WM_COMMAND), else 0
    MessageSignature signature;
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap *base;       // the base class's table, null at the root
    const MessageMapEntry *entries;
};

// Inside the class declaration.
#define DECLARE_MESSAGE_MAP()                                                    \
public:                                                                          \
    static const MessageMap *GetThisMessageMap();                               \
protected:                                                                       \
    const MessageMap *GetMessageMap() const override { return GetThisMessageMap(); }

// In the class's source file; the table is built once, on first use.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
    const MessageMap *theClass::GetThisMessageMap()                              \
    {                                                                            \
        typedef theClass ThisClass;                                              \
        typedef baseClass TheBaseClass;                                          \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                        \
            {0, 0, 0, MessageSignature::Command, nullptr}};                      \
        static_assert(sizeof(ThisClass) > 0, "the class is complete here");     \
        static const MessageMap map = {TheBaseClass::GetThisMessageMap(), entries}; \
        return &map;                                                             \
    }

// Handler of a given real type, stored as a MessageHandler.
#define MESSAGE_HANDLER_CAST(type, member) \
    reinterpret_cast<MessageHandler>(static_cast<type>(member))

#define ON_CONTROL(code, id, member) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), MessageSignature::Command, \
     MESSAGE_HANDLER_CAST(void (CWnd::*)(), member)},
#define ON_COMMAND(id, member) ON_CONTROL(0, id, member)
#define ON_BN_CLICKED(id, member) ON_CONTROL(BN_CLICKED, id, member)
#define ON_EN_CHANGE(id, member) ON_CONTROL(EN_CHANGE, id, member)
#define ON_EN_UPDATE(id, member) ON_CONTROL(EN_UPDATE, id, member)
#define ON_EN_SETFOCUS(id, member) ON_CONTROL(EN_SETFOCUS, id, member)
#define ON_EN_KILLFOCUS(id, member) ON_CONTROL(EN_KILLFOCUS, id, member)

#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, MessageSignature::Size, \
     MESSAGE_HANDLER_CAST(void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)},
#define ON_WM_MOUSEMOVE() \
    {WM_MOUSEMOVE, 0, 0, MessageSignature::Mouse, \
     MESSAGE_HANDLER_CAST(void (CWnd::*)(UINT, POINT), &ThisClass::OnMouseMove)},
#define ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, 0, MessageSignature::Mouse, \
     MESSAGE_HANDLER_CAST(void (CWnd::*)(UINT, POINT), &ThisClass::OnLButtonDown)},
#define ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, 0, MessageSignature::Mouse, \
     MESSAGE_HANDLER_CAST(void (CWnd::*)(UINT, POINT), &ThisClass::OnLButtonUp)},
