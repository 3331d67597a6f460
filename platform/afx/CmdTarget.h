// Command targets and message maps. Each class's table is chained to its base's; an entry
// matches one message, one notification code and a control id, and calls its handler through a
// thunk generated for the handler's exact signature, so a wrong signature does not compile.
#pragma once

#include "platform/afx/Object.h"
#include "platform/win/CommCtrl.h"

#include <type_traits>

class CCmdTarget;

// Calls the handler with the message's arguments and gives the message's result.
using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;      // WM_COMMAND, WM_NOTIFY or the window message
    UINT nCode;         // notification code for WM_COMMAND and WM_NOTIFY, else 0
    UINT nID;           // control or command id; 0 for window messages
    UINT nLastID;       // last id of a range, nID for a single id
    AFX_PMSG_THUNK pfn; // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Finds the first entry for the message, code and id in the table chain, or null.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                            UINT nID);

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command or notification through this object's message map. TRUE when handled;
    // for WM_NOTIFY, *pResult receives the handler's result.
    virtual BOOL OnCmdMsg(UINT nID, UINT nMessage, UINT nCode, WPARAM wParam, LPARAM lParam,
                          LRESULT* pResult);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

namespace afx::detail {

template <class F> struct MemberTraits;
template <class C, class R, class... A> struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    template <class Signature> static constexpr bool is = std::is_same_v<R(A...), Signature>;
};

// The handler's class must be the map's class or one of its bases.
template <class ThisClass, auto Fn> ThisClass* Target(CCmdTarget* p) {
    using Owner = typename MemberTraits<decltype(Fn)>::Class;
    static_assert(std::is_base_of_v<Owner, ThisClass>,
                  "message map handler belongs to an unrelated class");
    return static_cast<ThisClass*>(p);
}

// void OnSomething()
template <class ThisClass, auto Fn> LRESULT ThunkVoid(CCmdTarget* p, WPARAM, LPARAM) {
    static_assert(MemberTraits<decltype(Fn)>::template is<void()>, "handler must be void ()");
    (Target<ThisClass, Fn>(p)->*Fn)();
    return 0;
}

// void OnNotify(NMHDR*, LRESULT*)
template <class ThisClass, auto Fn> LRESULT ThunkNotify(CCmdTarget* p, WPARAM, LPARAM lParam) {
    static_assert(MemberTraits<decltype(Fn)>::template is<void(NMHDR*, LRESULT*)>,
                  "handler must be void (NMHDR*, LRESULT*)");
    LRESULT result = 0;
    (Target<ThisClass, Fn>(p)->*Fn)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

// HCURSOR OnQueryDragIcon()
template <class ThisClass, auto Fn> LRESULT ThunkQueryDragIcon(CCmdTarget* p, WPARAM, LPARAM) {
    static_assert(MemberTraits<decltype(Fn)>::template is<HCURSOR()>, "handler must be HCURSOR ()");
    return reinterpret_cast<LRESULT>((Target<ThisClass, Fn>(p)->*Fn)());
}

// void OnSysCommand(UINT nID, LPARAM lParam)
template <class ThisClass, auto Fn> LRESULT ThunkSysCommand(CCmdTarget* p, WPARAM w, LPARAM l) {
    static_assert(MemberTraits<decltype(Fn)>::template is<void(UINT, LPARAM)>,
                  "handler must be void (UINT, LPARAM)");
    (Target<ThisClass, Fn>(p)->*Fn)(static_cast<UINT>(w), l);
    return 0;
}

} // namespace afx::detail

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id),                                  \
     &afx::detail::ThunkVoid<ThisClass, memberFxn>},

#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),     \
     &afx::detail::ThunkVoid<ThisClass, memberFxn>},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)

#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),      \
     &afx::detail::ThunkNotify<ThisClass, memberFxn>},

#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &afx::detail::ThunkVoid<ThisClass, &ThisClass::OnPaint>},

#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, 0,                                                                    \
     &afx::detail::ThunkQueryDragIcon<ThisClass, &ThisClass::OnQueryDragIcon>},

#define ON_WM_SYSCOMMAND()                                                                         \
    {WM_SYSCOMMAND, 0, 0, 0, &afx::detail::ThunkSysCommand<ThisClass, &ThisClass::OnSysCommand>},

#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, &afx::detail::ThunkVoid<ThisClass, &ThisClass::OnClose>},
