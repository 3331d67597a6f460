// The recording stand-in beyond the shared contract: what it records and its hooks.
#include "support/RecordingComponent.h"
#include "bytegrid/DispatchCalls.h"
#include "bytegrid/GridTestData.h"

#include "platform/ole/Component.h"
#include "platform/win/WidgetWindow.h"
#include "platform/win/Window.h"

#include "bytegrid/component/GridComponent.h"
#include "bytegrid/component/GridInterface.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

using testsupport::InvokeRecord;
using testsupport::RecordingComponent;
using testsupport::RecordingLog;

constexpr DISPID kShowAscii = 2;
constexpr DISPID kColumns = 7;

TEST(RecordingComponent, RecordsEveryCallInOrder) {
    // The test and the component share the log, so the test can set hooks beforehand and read
    // records afterwards.
    auto log = std::make_shared<RecordingLog>();
    RecordingComponent component(log);
    EXPECT_EQ(log->component, &component);
    VARIANT result;
    ASSERT_EQ(putProperty(component, kShowAscii, boolValue(false)), S_OK);
    ASSERT_EQ(getProperty(component, kShowAscii, result), S_OK);
    // Refused as out of range, but still recorded below with its result.
    ASSERT_EQ(putProperty(component, kColumns, longValue(101)), E_INVALIDARG);
    OwnedBuffer buffer;
    ASSERT_EQ(attachData(component, &buffer.variant, result), S_OK);
    EXPECT_EQ(component.attachedData(), &buffer.variant);
    // An entry holds the dispatch id, the kind of call, the variant type, the value as a number
    // and the result. The attach is method 9, whose argument is a variant by reference, recorded
    // with the value 0.
    const std::vector<InvokeRecord> expected = {
        {kShowAscii, DISPATCH_PROPERTYPUT, VT_BOOL, 0, S_OK},
        {kShowAscii, DISPATCH_PROPERTYGET, VT_BOOL, 0, S_OK},
        {kColumns, DISPATCH_PROPERTYPUT, VT_I4, 101, E_INVALIDARG},
        {9, DISPATCH_METHOD, VT_BYREF | VT_VARIANT, 0, S_OK},
    };
    EXPECT_EQ(log->calls, expected);
    EXPECT_EQ(log->callsTo(kColumns).size(), 1u);
}

TEST(RecordingComponent, HooksRefuseValuesAndReportAutomaticColumns) {
    auto log = std::make_shared<RecordingLog>();
    // Returning false refuses the put. This hook turns down switching ShowAscii on and lets the
    // rest through; it tests against 0 because a true VARIANT_BOOL is -1.
    log->acceptPut = [](DISPID dispid, long long value) {
        return !(dispid == kShowAscii && value != 0);
    };
    log->automaticColumns = 42;
    RecordingComponent component(log);
    ASSERT_EQ(putProperty(component, kShowAscii, boolValue(false)), S_OK);
    // A refused put answers S_OK unless told otherwise, so the caller can find out just by reading
    // the property back.
    ASSERT_EQ(putProperty(component, kShowAscii, boolValue(true)), S_OK) << "refused silently";
    EXPECT_FALSE(component.showAscii());
    ASSERT_EQ(putProperty(component, kColumns, shortValue(0)), S_OK);
    VARIANT result;
    ASSERT_EQ(getProperty(component, kColumns, result), S_OK);
    // The property gives the hook's 42 while requestedColumns() keeps the 0 that was put, so a
    // test can tell the setting from its effect.
    EXPECT_EQ(result.iVal, 42);
    EXPECT_EQ(component.requestedColumns(), 0);

    // From here on a refused put reports this code.
    log->refusedPutResult = DISP_E_OVERFLOW;
    EXPECT_EQ(putProperty(component, kShowAscii, boolValue(true)), DISP_E_OVERFLOW);
}

TEST(RecordingComponent, StandsInForTheGridInTheRegistryAndMakesAWindow) {
    auto log = std::make_shared<RecordingLog>();
    auto& registry = ole::ClassRegistry::instance();
    // Takes the place of the real grid under the same class id; the factory gives its components
    // this log.
    registry.registerClass(kByteGridClsid, RecordingComponent::factory(log));
    std::unique_ptr<ole::IComponent> created;
    ASSERT_EQ(registry.create(kByteGridClsid, created), S_OK);
    EXPECT_EQ(log->component, created.get());
    ASSERT_EQ(created->Load(templateState()), S_OK);
    EXPECT_EQ(log->loadedStream, templateState());

    win::CreateParams params;
    params.className = "RecordingTestParent";
    params.rect = RECT{0, 0, 300, 200};
    const HWND parent = win::CreateWindowForWidget(params, std::make_unique<QWidget>(), nullptr);
    HWND window = nullptr;
    ASSERT_EQ(created->CreateControlWindow(parent, RECT{5, 5, 105, 55}, 1000, WS_VISIBLE, &window),
              S_OK);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win::WidgetOf(window)->size(), QSize(100, 50));
    EXPECT_EQ(log->windowsCreated, 1);
    EXPECT_EQ(log->windowId, 1000u);
    // The parent takes the control's window with it, so the component is dropped after its window
    // here.
    DestroyWindow(parent);
    created.reset();
    // The component takes itself out of the log when it is destroyed. The log lives on, as the
    // test and the factory hold it.
    EXPECT_EQ(log->component, nullptr);

    // The registry is one instance for the whole test program, so the real factory goes back for
    // tests that run later and expect a GridComponent under this id.
    registry.registerClass(kByteGridClsid, [] { return std::make_unique<GridComponent>(); });
}

} // namespace
} // namespace bytegrid
