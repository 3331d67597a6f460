/* Numeric constants shared by resource scripts and C++ code. Only plain #define lines with
   literal values, which the resource compiler's preprocessor understands. */
#ifndef PLATFORM_WIN_WINSTYLES_H
#define PLATFORM_WIN_WINSTYLES_H

/* Window styles */
#define WS_OVERLAPPED 0x00000000
// Too large for a signed 32-bit int, so C++ gives this literal an unsigned type.
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
// Equals WS_BORDER and WS_DLGFRAME together, so a test for a caption must compare both bits; a
// nonzero result alone may mean just a border.
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
// This bit and the next are the same as WS_GROUP and WS_TABSTOP. They mean boxes on a window with
// a caption and keyboard navigation on a control, so know the kind of window before testing them.
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000

/* Extended window styles */
#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_CONTROLPARENT 0x00010000
#define WS_EX_APPWINDOW 0x00040000

/* Dialog styles */
#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_CENTER 0x0800

/* Button styles */
#define BS_PUSHBUTTON 0x0000
// Button types are numbers, not flags: BS_AUTOCHECKBOX is 3, which is also 1 and 2 combined. Mask
// with BS_TYPEMASK and compare the result.
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_AUTORADIOBUTTON 0x0009
#define BS_TYPEMASK 0x000F

/* Edit styles */
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_READONLY 0x0800
#define ES_NUMBER 0x2000

/* Up-down control styles */
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
// Wins over UDS_ALIGNLEFT when both are set, because attachBuddy tests it first.
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

/* Resource types beyond the compiler's own keywords */
#define RT_DLGINIT 240

/* Control creation data messages */
#define WM_OCC_LOADFROMSTREAM 0x0376
#define WM_OCC_LOADFROMSTORAGE 0x0377
#define WM_OCC_INITNEW 0x0378
#define WM_OCC_LOADFROMSTREAM_EX 0x037A
#define WM_OCC_LOADFROMSTORAGE_EX 0x037B

/* Version block */
#define VS_FF_DEBUG 0x00000001
#define VS_FF_PRERELEASE 0x00000002
#define VS_FF_PATCHED 0x00000004
#define VS_FF_PRIVATEBUILD 0x00000008
#define VS_FF_INFOINFERRED 0x00000010
#define VS_FF_SPECIALBUILD 0x00000020
// The union of the six flags above: 1 + 2 + 4 + 8 + 16 + 32 is 63, or 0x3F.
#define VS_FFI_FILEFLAGSMASK 0x0000003F
#define VOS__WINDOWS32 0x00000004 // NOLINT(bugprone-reserved-identifier): the format's name
#define VFT_APP 0x00000001
#define VFT2_UNKNOWN 0x00000000

/* Languages */
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_UKRAINIAN 0x22
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
// Has the same value as SUBLANG_DEFAULT; a sublanguage has meaning only together with its primary
// language.
#define SUBLANG_ENGLISH_US 0x01

/* Standard command ids */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// Shared by controls that are not looked up by id, so it does not identify a single one.
#define IDC_STATIC (-1)
#define ID_HELP 0xE146

#endif
