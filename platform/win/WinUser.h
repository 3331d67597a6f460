// The window system's public interface: messages, notification codes, constants and the
// functions that programs call on window handles. Free of Qt.
#pragma once

#include "platform/win/WinDef.h"
#include "platform/win/WinStyles.h"

// Window messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCDESTROY = 0x0082;
// The reply is a combination of the DLGC_ bits below.
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// From here on the numbers belong to the window class. DM_GETDEFID is WM_USER + 0, for example,
// and another class may use the same number for something else, so send such messages only to a
// window of the right class.
constexpr UINT WM_USER = 0x0400;

// Button messages, states and notifications
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
// Notification codes are WORDs because they travel in the high word of WM_COMMAND's wParam, with
// the control id in the low word.
constexpr WORD BN_CLICKED = 0;

// Edit messages and notifications
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;

// Dialog messages
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks a valid answer to DM_GETDEFID: it stands in the high word and the id in the low word, so
// an id of 0 can be told from no default button.
constexpr WORD DC_HASDEFID = 0x534B;

// Dialog codes: what a control asks of the dialog manager's keys (WM_GETDLGCODE)
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Shares its bit with DLGC_WANTALLKEYS, so a reply cannot tell the two apart.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// System commands
constexpr WPARAM SC_CLOSE = 0xF060;

// Icons
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// System metrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// Message boxes
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
// The low digit is a number that picks one set of buttons, so mask and compare it. MB_YESNO with
// MB_ICONQUESTION and MB_DEFBUTTON2 is 0x0124, which the three masks split into 0x0004, 0x0020 and
// 0x0100.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
// Also the sum of the hand and question values, so testing single bits would mistake this icon for
// either of them.
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
// A masked value of 0 is MB_DEFBUTTON1, so the first button is the default unless another is asked
// for.
constexpr UINT MB_DEFMASK = 0x0F00;

// Show commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

// Window fields
constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// Virtual keys
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;

// Resource types
inline LPCTSTR RT_ICON = MAKEINTRESOURCE(3);
// The number is the pointer's value and there is no text behind it. Test a name or type with
// IS_INTRESOURCE before reading it as a string.
inline LPCTSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCTSTR RT_STRING = MAKEINTRESOURCE(6);
inline LPCTSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline LPCTSTR RT_VERSION = MAKEINTRESOURCE(16);

// Notification header sent with WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    // Tells the receiver which structure lParam points to. An up-down sends UDN_DELTAPOS with an
    // NMUPDOWN, whose hdr member is this header.
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window functions
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Lets a procedure that replaced another pass messages on to the one it replaced. Calling
// SendMessage for that would enter the replacement again.
LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int id);
int GetDlgCtrlID(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int cmd);
BOOL IsIconic(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
BOOL SetWindowText(HWND hWnd, LPCTSTR text);
// The count includes the terminating zero, which GetWindowTextLength leaves out: a text of 4 chars
// needs a buffer of 5.
int GetWindowText(HWND hWnd, LPTSTR buffer, int maxCount);
int GetWindowTextLength(HWND hWnd);
BOOL GetClientRect(HWND hWnd, LPRECT rect);
BOOL GetWindowRect(HWND hWnd, LPRECT rect);
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hWnd);
LONG_PTR GetWindowLongPtr(HWND hWnd, int index);
// Returns the former value, which a caller replacing GWLP_WNDPROC must keep for CallWindowProc.
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value);
HWND GetWindow(HWND hWnd, UINT cmd);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL previous);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL previous);
UINT IsDlgButtonChecked(HWND hDlg, int id);
BOOL CheckDlgButton(HWND hDlg, int id, UINT check);
BOOL CheckRadioButton(HWND hDlg, int first, int last, int check);
BOOL EndDialog(HWND hDlg, INT_PTR result);
BOOL MapDialogRect(HWND hDlg, LPRECT rect);
// Returns 0 for an unknown index and also for a screen size when there is no screen, so check the
// result before dividing by it.
int GetSystemMetrics(int index);
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR name);
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
// An up-down with UDS_AUTOBUDDY takes this neighbour as its buddy, so the buddy has to come
// directly before it in the window order.
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// Resources: looked up by type, name and language in a module's resource image.
HRSRC FindResource(HMODULE hModule, LPCTSTR name, LPCTSTR type);
// Takes the type before the name, the reverse of FindResource. Both parameters have the same type,
// so the compiler accepts swapped arguments.
HRSRC FindResourceEx(HMODULE hModule, LPCTSTR type, LPCTSTR name, LANGID language);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
// Takes the handle from FindResource, not the one from LoadResource. The usual order is find,
// load, lock, with the size read from the found handle.
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
HMODULE GetModuleHandle(LPCTSTR name);

// The primary language fills the low 10 bits and the sublanguage the 6 above them. LANG_ENGLISH
// with SUBLANG_ENGLISH_US is 0x0400 | 0x09, or 0x0409; LANG_UKRAINIAN with SUBLANG_DEFAULT is
// 0x0422.
constexpr LANGID MAKELANGID(WORD primary, WORD sub) {
    return static_cast<LANGID>((sub << 10) | primary);
}
