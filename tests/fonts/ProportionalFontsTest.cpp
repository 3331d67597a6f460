// The grid in the template's rectangle on a desktop without a fixed-pitch fixed font: it draws
// with a fixed-pitch font of its own choosing, and the default row still fits.
#include "DialogHarness.h"

#include "bytegrid/gui/GridView.h"
#include "dialog/DemoDlg.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <vector>

using testsupport::Face;
using testsupport::Item;

TEST(ProportionalFonts, TheDefaultRowFitsTheTemplatesRectangle) {
    // The premise: neither font this desktop offers is fixed-pitch.
    ASSERT_FALSE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch())
        << "fontconfig did not take proportional-monospace.conf";
    ASSERT_FALSE(QFontInfo(QApplication::font()).fixedPitch());

    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        std::vector<char> bytes(1000, 'W'); // more rows than fit, so the vertical bar is live
        dlg.m_data.CreateOneDim(VT_UI1, static_cast<DWORD>(bytes.size()), bytes.data());
        dlg.m_ctlGrid.AttachData(&dlg.m_data, 0);
        auto* grid = qobject_cast<bytegrid::GridView*>(Face(Item(dlg, IDC_GRID)));
        ASSERT_NE(grid, nullptr);
        grid->repaint();

        const QFontInfo drawn(grid->font());
        EXPECT_TRUE(drawn.fixedPitch()) << drawn.family().toStdString();
        EXPECT_EQ(dlg.m_ctlGrid.GetColumns(), 8);
        const bytegrid::Layout& layout = grid->session().layout();
        EXPECT_TRUE(layout.showsAddress());
        EXPECT_TRUE(layout.showsAscii());
        EXPECT_LE(layout.contentWidth(), grid->viewport()->width());
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_GE(grid->visibleRows(), 8) << "the stored line height keeps the rows' height";

        // Auto keeps at least the default count: the cells are the fixed font's, not a "W".
        SendMessage(Item(dlg, IDC_AUTO), BM_CLICK, 0, 0);
        EXPECT_GE(dlg.m_ctlGrid.GetColumns(), 8);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    });
}
