// The grid component with its window: registration, window creation, read-back of automatic
// columns from the window's width, repaint on AttachData, persisted appearance, and lifetimes
// (the window system may destroy the view first, the container may drop the component first).
#include "bytegrid/DispatchCalls.h"
#include "bytegrid/FontCheck.h"
#include "bytegrid/GridTestData.h"

#include "bytegrid/component/GridComponent.h"
#include "bytegrid/component/GridInterface.h"
#include "platform/win/WidgetWindow.h"
#include "platform/win/Window.h"

#include <QScrollBar>
#include <QTest>

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace bytegrid {
namespace {

// Dispatch ids as a container would pass them; getProperty and putProperty take them as plain
// numbers.
constexpr DISPID kColumns = 7;
constexpr DISPID kDataDigits = 6;
constexpr UINT kGridId = 1000;

// Gives a test a parent window around a plain QWidget and a component loaded with the template's
// state, but no control window yet. Tests that need the grid's window call createWindow
// themselves, so behaviour before a window exists can be checked too.
class GridComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::CreateParams params;
        params.className = "GridTestParent";
        params.rect = RECT{0, 0, 1200, 600};
        // The widget is handed over with its unique_ptr, so the fixture keeps just the raw handle
        // and releases it through DestroyWindow.
        parent = win::CreateWindowForWidget(params, std::make_unique<QWidget>(), nullptr);
        ASSERT_NE(parent, nullptr);
        component = std::make_unique<GridComponent>();
        ASSERT_EQ(component->Load(templateState()), S_OK);
    }
    // Destroying the parent takes a remaining grid window with it while the component still lives,
    // since the members go after TearDown. IsWindow covers a SetUp that failed before there was a
    // parent.
    void TearDown() override {
        if (IsWindow(parent)) {
            DestroyWindow(parent);
        }
    }

    // The rectangle holds edges, not a size: {10, 20, 410, 220} makes a window of 400 x 200. A
    // helper that returns a value cannot use ASSERT, so on failure the test gets a null handle and
    // carries on.
    HWND createWindow(RECT rect, DWORD style = WS_VISIBLE | WS_TABSTOP) {
        HWND window = nullptr;
        EXPECT_EQ(component->CreateControlWindow(parent, rect, kGridId, style, &window), S_OK);
        return window;
    }

    // Painting needs an exposed window, so tests that look at painted rows or type into the view
    // call this first. The ASSERT leaves this helper, not the test that called it.
    void showParent() {
        QWidget* widget = win::WidgetOf(parent);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    }

    // Asks through the property, as a container does. With automatic columns that yields the count
    // in effect, not the stored 0.
    SHORT columns() {
        VARIANT result;
        EXPECT_EQ(getProperty(*component, kColumns, result), S_OK);
        return result.iVal;
    }

    HWND parent = nullptr;
    std::unique_ptr<GridComponent> component;
};

TEST_F(GridComponentTest, IsRegisteredUnderItsClassId) {
    std::unique_ptr<ole::IComponent> created;
    // Nothing is registered here, so the class has to be in the registry before the test runs. The
    // cast then tells the real component from another one registered under the same id.
    ASSERT_EQ(ole::ClassRegistry::instance().create(kByteGridClsid, created), S_OK);
    EXPECT_NE(dynamic_cast<GridComponent*>(created.get()), nullptr);
    EXPECT_EQ(GuidToString(kByteGridClsid), "{2E93307E-777D-49E4-886A-D5B04470796A}");
}

TEST_F(GridComponentTest, CreatesItsViewAsAChildWindow) {
    const HWND window = createWindow(RECT{10, 20, 410, 220});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), parent);
    EXPECT_EQ(GetDlgCtrlID(window), static_cast<int>(kGridId));
    ASSERT_NE(component->view(), nullptr);
    EXPECT_EQ(win::WidgetOf(window), component->view());
    EXPECT_EQ(component->view()->size(), QSize(400, 200));
    EXPECT_EQ(component->view()->frameShadow(), QFrame::Sunken) << "border style 1";

    // Without a parent the call has to fail and leave the caller's handle null, so that no
    // half-made window gets out.
    HWND none = nullptr;
    EXPECT_TRUE(FAILED(component->CreateControlWindow(nullptr, RECT{}, 1, 0, &none)));
    EXPECT_EQ(none, nullptr);
}

TEST_F(GridComponentTest, AutomaticColumnsFollowTheWidthInEffect) {
    // Zero asks for automatic columns: the component works the count out from the width it has.
    ASSERT_EQ(putProperty(*component, kColumns, shortValue(0)), S_OK);
    const SHORT fromExtent = columns(); // no window yet: the 8340 x 6900 extent
    EXPECT_GE(fromExtent, 1);

    const HWND window = createWindow(RECT{0, 0, 1100, 300});
    const SHORT wide = columns();
    // Once there is a window its width replaces the extent. The 1100 pixels hold more columns than
    // the extent did, so a count still taken from the extent would fail here.
    EXPECT_GT(wide, fromExtent);
    EXPECT_LE(wide, 100);
    EXPECT_EQ(wide, component->layout().columns()) << "what the view shows";
    // The automatic count is rounded down to what fits: the content may not be wider than the
    // view.
    EXPECT_LE(component->layout().contentWidth(), component->view()->width());

    // The count is read straight after the move with no event loop run in between, so the new
    // width has to take effect within the call.
    MoveWindow(window, 0, 0, 300, 300, TRUE);
    EXPECT_LT(columns(), wide);
    // Twenty pixels are too narrow for a useful row, yet the count stops at 1. Zero would read as
    // the automatic setting and leave rows without bytes.
    MoveWindow(window, 0, 0, 20, 300, TRUE);
    EXPECT_EQ(columns(), 1);

    ASSERT_EQ(putProperty(*component, kColumns, shortValue(12)), S_OK);
    EXPECT_EQ(columns(), 12) << "a given count reads back as given, whatever the width";
}

TEST_F(GridComponentTest, AttachDataShowsTheOwnersBufferAndItsChanges) {
    createWindow(RECT{0, 0, 600, 300});
    showParent();
    GridView* view = component->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    // repaint() paints before it returns, so lastPaintedRows can be read on the next line without
    // waiting.
    view->viewport()->repaint();
    EXPECT_EQ(view->lastPaintedRows(), 0u) << "nothing attached";

    OwnedBuffer buffer;
    buffer.assign({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Asks for another first row before the attach; afterwards row 0 has to be on top.
    view->setFirstRow(3);
    VARIANT result;
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);
    // Nine bytes in rows of 8 make two rows, the second holding one byte. The test waits here
    // because the attach has to bring about the paint itself; calling repaint() would hide a
    // missing one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->lastPaintedRows() == 2; }))
        << "the attach repaints: 9 bytes in rows of 8";
    EXPECT_EQ(view->firstRow(), 0u);

    // The owner grows its array in place; the next paint shows it.
    const SAFEARRAYBOUND grown{8 * 40, 0};
    // 8 * 40 = 320 elements from lower bound 0, which is 40 rows. SafeArrayRedim may move the
    // data, so the view has to go through the owner's array again when it paints and must not hold
    // on to an earlier data pointer.
    ASSERT_EQ(SafeArrayRedim(buffer.variant.parray, &grown), S_OK);
    view->viewport()->repaint();
    EXPECT_GT(view->lastPaintedRows(), 2u);
    // 40 rows of bytes and the row of the append place.
    EXPECT_EQ(view->maxFirstRow(), 41 - static_cast<std::uint64_t>(view->visibleRows()));
    // The scroll bar counts in int while rows are 64 bits wide; with 41 rows both can hold the
    // same value.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), static_cast<int>(view->maxFirstRow()));

    // Two hex digits show one byte, so 8 digits make a unit of four bytes.
    ASSERT_EQ(putProperty(*component, kDataDigits, shortValue(8)), S_OK);
    EXPECT_EQ(component->layout().unitSize(), UnitSize::DoubleWord);
}

// Modified as a container sees it: TRUE on the first edit, FALSE after an attach or a put of
// FALSE (a save), and FALSE again when undo returns to that state.
TEST_F(GridComponentTest, ModifiedFollowsTheEditsAndTheSavedState) {
    constexpr DISPID kModified = 4;
    // Compares with VARIANT_TRUE, which is -1, so another non-zero value would not pass for true.
    const auto modified = [&] {
        VARIANT result;
        EXPECT_EQ(getProperty(*component, kModified, result), S_OK);
        return result.boolVal == VARIANT_TRUE;
    };
    createWindow(RECT{0, 0, 600, 300});
    showParent();
    GridView* view = component->view();
    OwnedBuffer buffer;
    buffer.assign({0x10, 0x20, 0x30});
    VARIANT result;
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);
    EXPECT_FALSE(modified());
    // Two hex digits fill one byte: "a" and "b" turn 0x10 into 0xAB, written straight into the
    // owner's array.
    QTest::keyClicks(view, "ab");
    EXPECT_TRUE(modified());
    EXPECT_EQ(static_cast<BYTE*>(buffer.variant.parray->pvData)[0], 0xAB);
    // Putting FALSE marks the present point in the history as saved. The history itself stays,
    // which the two undos below rely on.
    ASSERT_EQ(putProperty(*component, kModified, boolValue(false)), S_OK); // saved
    EXPECT_FALSE(modified());
    QTest::keyClicks(view, "c");
    EXPECT_TRUE(modified());
    // Takes back the "c", which returns to the point marked as saved, where the first byte is
    // 0xAB.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(modified()) << "back at the saved state";
    // Takes back "ab" as one step, so the byte goes from 0xAB to 0x10. These are the bytes first
    // attached, but they differ from the saved ones, and the saved ones decide.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(modified()) << "before the saved state";
    EXPECT_EQ(static_cast<BYTE*>(buffer.variant.parray->pvData)[0], 0x10);
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);
    EXPECT_FALSE(modified());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(static_cast<BYTE*>(buffer.variant.parray->pvData)[0], 0x10)
        << "an attach starts a new history";
}

TEST_F(GridComponentTest, AReadOnlyStateRefusesEdits) {
    PersistedState state;
    state.readOnly = true;
    // Replaces the template state loaded in SetUp. It comes before the window is made, so the view
    // has to take the read-only setting over when it is created.
    ASSERT_EQ(component->Load(serialisePersistedState(state)), S_OK);
    createWindow(RECT{0, 0, 600, 300});
    showParent();
    OwnedBuffer buffer;
    buffer.assign({0x10});
    VARIANT result;
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);
    // Typing would change the value and Delete would shorten the array, so both the byte and the
    // element count are checked afterwards.
    QTest::keyClicks(component->view(), "ab");
    QTest::keyClick(component->view(), Qt::Key_Delete);
    EXPECT_EQ(static_cast<BYTE*>(buffer.variant.parray->pvData)[0], 0x10);
    EXPECT_EQ(buffer.variant.parray->rgsabound[0].cElements, 1u);
    EXPECT_EQ(component->view()->session().message(), "the grid is read-only");
}

TEST_F(GridComponentTest, LoadAppliesTheStateOrFallsBackToDefaults) {
    PersistedState state;
    state.border = BorderStyle::None;
    state.fontHeight = 20;
    state.columns = 0;
    state.readOnly = true;
    // Clears the three flags the template sets, so the appearance checks below differ from the
    // defaults.
    state.flags = 0;
    ASSERT_EQ(component->Load(serialisePersistedState(state)), S_OK);
    EXPECT_TRUE(component->loadError().empty());
    EXPECT_TRUE(component->isReadOnly());
    createWindow(RECT{0, 0, 500, 200});
    GridView* view = component->view();
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(LinesFit(view->font(), 20));
    EXPECT_FALSE(view->appearance().upperCaseHex);
    EXPECT_FALSE(view->appearance().focusRectangle);
    EXPECT_TRUE(view->appearance().ownColours) << "without the system-colours flag";

    // One byte less than the template. Load still answers S_OK and the component goes on with
    // defaults; the reason can be read from loadError().
    std::vector<std::byte> shortStream = templateState();
    shortStream.pop_back();
    ASSERT_EQ(component->Load(shortStream), S_OK);
    EXPECT_NE(component->loadError().find("shorter"), std::string::npos) << component->loadError();
    // The earlier state was read-only with automatic columns, so false here and 8 below show that
    // the defaults replaced the old values and did not merge with them.
    EXPECT_FALSE(component->isReadOnly());
    EXPECT_EQ(view->frameShadow(), QFrame::Sunken) << "the defaults reach the live view";
    EXPECT_TRUE(LinesFit(view->font(), 14));
    EXPECT_EQ(columns(), 8);
}

// The template's state means the desktop's colours; a caller that sets a colour through the
// stock properties gets its own.
TEST_F(GridComponentTest, DesktopColoursUntilACallerSetsItsOwn) {
    // These are the stock ids for BackColor and ForeColor, which are negative and so stay apart
    // from the grid's own ids.
    constexpr DISPID kBackColor = -501;
    constexpr DISPID kForeColor = -513;
    createWindow(RECT{0, 0, 500, 200});
    GridView* view = component->view();
    EXPECT_FALSE(view->appearance().ownColours);
    VARIANT result;
    ASSERT_EQ(getProperty(*component, kBackColor, result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0xFFFFFF);

    // The high bit marks a system colour index in an OLE colour. Such a value is refused, and the
    // refusal must not switch the view to its own colours.
    EXPECT_EQ(putProperty(*component, kForeColor, longValue(0x80000008)), E_INVALIDARG)
        << "a system colour index is not a colour of its own";
    EXPECT_FALSE(view->appearance().ownColours);
    // Setting one colour makes the pair the grid's own: the text turns red, as red is the low
    // byte, and the background keeps 0xFFFFFF.
    ASSERT_EQ(putProperty(*component, kForeColor, longValue(0x0000FF)), S_OK);
    EXPECT_TRUE(view->appearance().ownColours);
    EXPECT_EQ(view->appearance().textColour, 0x0000FFu);
    EXPECT_EQ(view->appearance().backColour, 0xFFFFFFu);
    ASSERT_EQ(getProperty(*component, kForeColor, result), S_OK);
    EXPECT_EQ(result.lVal, 0x0000FF);
}

// Runs both orders of destruction with one buffer, attached before there is a window. The buffer
// is a local of the test and outlives both windows, which matters because the second view still
// reads it after the component is gone.
TEST_F(GridComponentTest, SurvivesEitherSideGoingFirst) {
    OwnedBuffer buffer;
    buffer.assign({0x41, 0x42});
    VARIANT result;
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);

    HWND window = createWindow(RECT{0, 0, 400, 200});
    DestroyWindow(window); // the window system deletes the view
    // The component must notice that its view was deleted and clear its pointer; otherwise the
    // property calls below would go through a dangling one.
    EXPECT_EQ(component->view(), nullptr);
    EXPECT_EQ(putProperty(*component, kColumns, shortValue(0)), S_OK);
    EXPECT_GE(columns(), 1) << "back to the extent";

    window = createWindow(RECT{0, 0, 400, 200});
    // Keeps the view's pointer, since the component cannot be asked for it after the reset.
    GridView* view = component->view();
    showParent();
    component.reset(); // the container drops the component; the window lives on
    view->viewport()->repaint();
    // The two bytes fill one row, so the view made later got the buffer attached earlier and can
    // still read it without the component.
    EXPECT_EQ(view->lastPaintedRows(), 1u);
    DestroyWindow(window);
}

} // namespace
} // namespace bytegrid
