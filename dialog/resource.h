/* Resource ids of the main dialog, shared by the resource script and the C++ code: plain
   #define lines only. IDC_STATIC comes from platform/win/WinStyles.h. */
#ifndef DIALOG_RESOURCE_H
#define DIALOG_RESOURCE_H

#define IDD_DEMO_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_GRID 1000
#define IDC_LOAD 1001
#define IDC_COLUMNS 1002
#define IDC_DATA_BYTE 1003
#define IDC_SHOW_ASCII 1004
#define IDC_ADDR_WORD 1005
#define IDC_ADDR_DWORD 1006
#define IDC_AUTO 1007
#define IDC_COLUMNS_SPIN 1008
#define IDC_DATA_WORD 1011
#define IDC_DATA_DWORD 1012
#define IDC_SHOW_ADDRESS 1014
#define IDC_NEW 1016
#define IDC_SAVE 1017
#define IDC_EXIT 1018

#endif
