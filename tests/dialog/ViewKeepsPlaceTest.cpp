// The real dialog and grid: after each display option the dialog offers, the cursor's cell stays
// in view, on the same row of the screen. A picture of each lands in build/artifacts/.
#include "DialogHarness.h"

#include "bytegrid/gui/GridView.h"
#include "dialog/DemoDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::Face;
using testsupport::Item;

namespace {

// The cursor's row counted from the top row on screen.
std::int64_t ScreenRow(const bytegrid::GridView& grid) {
    const std::uint64_t row = grid.session().layout().rowOf(grid.session().cursor().offset);
    return static_cast<std::int64_t>(row) - static_cast<std::int64_t>(grid.firstRow());
}

// The cursor's cell lies wholly inside the viewport, right of the pinned address column.
bool CursorInView(bytegrid::GridView& grid) {
    const bytegrid::Layout& layout = grid.session().layout();
    const bytegrid::GridPosition& cursor = grid.session().cursor();
    const int x = grid.viewportX(cursor.area == bytegrid::Area::Ascii
                                     ? layout.asciiCellX(cursor.offset)
                                     : layout.digitX(cursor.offset, cursor.nibble));
    const std::int64_t row = ScreenRow(grid);
    return row >= 0 && row < grid.visibleRows() && x >= layout.pinnedWidth() &&
           x + layout.cellWidth() <= grid.viewport()->width();
}

} // namespace

TEST(ViewKeepsPlace, EachDisplayOptionKeepsTheCursorWhereItWasOnScreen) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
    QDir().mkpath(folder);
    std::vector<char> bytes(0x1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        const auto click = [&](int id) { SendMessage(Item(dlg, id), BM_CLICK, 0, 0); };
        const auto typeColumns = [&](const char* text) {
            auto* box = qobject_cast<QLineEdit*>(Face(Item(dlg, IDC_COLUMNS)));
            SetFocus(Item(dlg, IDC_COLUMNS));
            box->selectAll();
            QTest::keyClicks(box, text);
        };
        const auto spin = [&](int delta) {
            NMUPDOWN nm;
            nm.hdr = {Item(dlg, IDC_COLUMNS_SPIN), IDC_COLUMNS_SPIN, UDN_DELTAPOS};
            nm.iPos = static_cast<SHORT>(
                LOWORD(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0)));
            nm.iDelta = delta;
            SendMessage(dlg.m_hWnd, WM_NOTIFY, IDC_COLUMNS_SPIN, reinterpret_cast<LPARAM>(&nm));
        };
        click(IDC_NEW);
        dlg.m_data.CreateOneDim(VT_UI1, static_cast<DWORD>(bytes.size()), bytes.data());
        dlg.m_ctlGrid.AttachData(&dlg.m_data, 0);
        auto* grid = static_cast<bytegrid::GridView*>(Face(Item(dlg, IDC_GRID)));
        ASSERT_GE(grid->visibleRows(), 5);
        constexpr std::int64_t kRow = 3; // where the cursor is put on screen before each change

        const struct {
            const char* name;
            std::function<void()> change;
        } steps[] = {
            {"dword", [&] { click(IDC_DATA_DWORD); }},
            {"word", [&] { click(IDC_DATA_WORD); }},
            {"byte", [&] { click(IDC_DATA_BYTE); }},
            {"typed-columns", [&] { typeColumns("5"); }},
            {"spun-columns", [&] { spin(1); }},
            {"auto-columns", [&] { click(IDC_AUTO); }},
            {"word-address", [&] { click(IDC_ADDR_WORD); }},
            {"dword-address", [&] { click(IDC_ADDR_DWORD); }},
            {"no-address", [&] { click(IDC_SHOW_ADDRESS); }},
            {"address-again", [&] { click(IDC_SHOW_ADDRESS); }},
            {"no-ascii", [&] { click(IDC_SHOW_ASCII); }},
            {"ascii-again", [&] { click(IDC_SHOW_ASCII); }},
            {"dword-typed-columns",
             [&] {
                 click(IDC_DATA_DWORD);
                 typeColumns("12"); // wider than the grid: it scrolls sideways
             }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            ASSERT_TRUE(grid->session().goTo(0x100));
            const std::uint64_t row = grid->session().layout().rowOf(0x100);
            grid->setFirstRow(row - kRow);
            ASSERT_EQ(ScreenRow(*grid), kRow);
            step.change();
            EXPECT_EQ(ScreenRow(*grid), kRow) << "first row " << grid->firstRow();
            EXPECT_TRUE(CursorInView(*grid));
            grid->repaint();
            EXPECT_TRUE(grid->grab().save(folder + "/grid-keeps-cursor-" + step.name + ".png"));
        }

        // Where the rows cannot stay put (the cursor near the end, the rows fewer), the cursor
        // is still in view.
        click(IDC_DATA_BYTE);
        typeColumns("4");
        ASSERT_TRUE(grid->session().goTo(0xFFF));
        grid->setFirstRow(grid->maxFirstRow());
        click(IDC_DATA_DWORD);
        typeColumns("8");
        EXPECT_TRUE(CursorInView(*grid));
    });
}
