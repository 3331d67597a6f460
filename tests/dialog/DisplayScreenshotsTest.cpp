// Pictures of the grid in each data unit, with and without the address and ASCII columns, kept
// beside the end-to-end screenshots (build/artifacts/) for a person to look at. The checks are
// on what the grid reports; the pictures are for the eye.
#include "DialogHarness.h"

#include "dialog/DemoDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Face;
using testsupport::Item;

// Runs the dialog once over one byte buffer and steps it through the listed combinations of data
// unit, address column and ASCII column by clicking its own controls. A shot starts from the state
// the one before left, so a check box is clicked just when it differs from what is wanted. Once
// the digits and the ASCII flag agree with the shot, the window is repainted and saved as a PNG.
TEST(DisplayScreenshots, EachUnitWithAndWithoutItsColumns) {
    struct Shot {
        const char* name;
        int unit;
        bool address;
        bool ascii;
    };
    const std::vector<Shot> shots = {
        {"byte-address-ascii", IDC_DATA_BYTE, true, true},
        {"byte-address", IDC_DATA_BYTE, true, false},
        {"byte-ascii", IDC_DATA_BYTE, false, true},
        {"byte-bare", IDC_DATA_BYTE, false, false},
        {"word-address", IDC_DATA_WORD, true, false},
        {"word-bare", IDC_DATA_WORD, false, false},
        {"dword-address", IDC_DATA_DWORD, true, false},
        {"dword-bare", IDC_DATA_DWORD, false, false},
    };
    const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
    QDir().mkpath(folder);
    // Eighteen bytes of text and then 0 to 255 make 274 bytes, so the ASCII column shows both
    // readable and unprintable values.
    std::string bytes = "Hello, hex world! ";
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        dlg.m_data.CreateOneDim(VT_UI1, static_cast<DWORD>(bytes.size()), bytes.data());
        dlg.m_ctlGrid.AttachData(&dlg.m_data, 0);
        for (const Shot& s : shots) {
            SCOPED_TRACE(s.name);
            SendMessage(Item(dlg, s.unit), BM_CLICK, 0, 0);
            // A click toggles the box, so it is sent on a mismatch alone. In the other units the
            // box is expected to be disabled, and its state is left as it was.
            if (s.unit == IDC_DATA_BYTE &&
                (IsDlgButtonChecked(dlg.m_hWnd, IDC_SHOW_ASCII) == BST_CHECKED) != s.ascii) {
                SendMessage(Item(dlg, IDC_SHOW_ASCII), BM_CLICK, 0, 0);
            }
            if ((IsDlgButtonChecked(dlg.m_hWnd, IDC_SHOW_ADDRESS) == BST_CHECKED) != s.address) {
                SendMessage(Item(dlg, IDC_SHOW_ADDRESS), BM_CLICK, 0, 0);
            }
            // Two hex digits for each byte of the unit: 1, 2 or 4 bytes give 2, 4 or 8 digits.
            const short digits = s.unit == IDC_DATA_BYTE ? 2 : s.unit == IDC_DATA_WORD ? 4 : 8;
            EXPECT_EQ(dlg.m_ctlGrid.GetDataDigits(), digits);
            if (s.unit == IDC_DATA_BYTE) {
                EXPECT_EQ(dlg.m_ctlGrid.GetShowAscii() != FALSE, s.ascii);
            }
            EXPECT_EQ(IsWindowEnabled(Item(dlg, IDC_SHOW_ASCII)) != FALSE, s.unit == IDC_DATA_BYTE);
            QWidget* face = Face(dlg.m_hWnd);
            face->repaint();
            EXPECT_TRUE(face->grab().save(folder + "/grid-" + s.name + ".png"));
        }
    });
}
