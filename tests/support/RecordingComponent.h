// A stand-in for the byte grid that records every dispatch call. It keeps a simple model of
// the grid's contract (properties, read-back rules, AttachData by reference), written apart
// from the grid, so that the same contract test holds for both. Tests register it under the
// grid's class id to see exactly what a container calls, and steer it through the log's hooks.
#pragma once

#include "platform/ole/Component.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

class RecordingComponent;

// One Invoke call. For a put: the argument's type and value; for a get: the result's (VT_EMPTY
// when the call failed); for AttachData: VT_BYREF | VT_VARIANT and the long argument. VT_BOOL
// values are recorded as they travel, -1 for true.
struct InvokeRecord {
    DISPID dispid = DISPID_UNKNOWN;
    WORD flags = 0;
    VARTYPE vt = VT_EMPTY;
    long long value = 0;
    HRESULT result = S_OK;

    friend bool operator==(const InvokeRecord&, const InvokeRecord&) = default;
};

// Shared by the test and the components it creates; outlives them.
struct RecordingLog {
    std::vector<InvokeRecord> calls;

    // Hooks. acceptPut decides whether a put with this value takes effect; a refused put keeps
    // the old value and returns refusedPutResult (S_OK: silently).
    std::function<bool(DISPID dispid, long long value)> acceptPut;
    HRESULT refusedPutResult = S_OK;
    // The count that Columns reads back while it is set to 0 (automatic).
    SHORT automaticColumns = 16;

    // What the container did.
    RecordingComponent* component = nullptr; // the live component, if any
    int componentsCreated = 0;
    bool initNewCalled = false;
    std::vector<std::byte> loadedStream; // the last stream given to Load
    int windowsCreated = 0;
    RECT windowRect{};
    UINT windowId = 0;
    DWORD windowStyle = 0;

    [[nodiscard]] std::vector<InvokeRecord> callsTo(DISPID dispid) const;
};

class RecordingComponent final : public ole::IComponent {
public:
    explicit RecordingComponent(
        std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>());
    ~RecordingComponent() override;
    RecordingComponent(const RecordingComponent&) = delete;
    RecordingComponent& operator=(const RecordingComponent&) = delete;

    // A factory for the class registry whose components all record into log.
    [[nodiscard]] static ole::ComponentFactory factory(std::shared_ptr<RecordingLog> log);

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo) override;
    // Reads the property fields of a version 1.0 state; any other stream gives the defaults.
    HRESULT Load(std::span<const std::byte> stream) override;
    HRESULT InitNew() override;
    // A plain QWidget window.
    HRESULT CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style,
                                HWND* window) override;

    // The model, for tests to look at or to change as a user would.
    [[nodiscard]] bool showAddress() const { return m_showAddress; }
    [[nodiscard]] bool showAscii() const { return m_showAscii; }
    [[nodiscard]] bool modified() const { return m_modified; }
    [[nodiscard]] SHORT addressDigits() const { return m_addressDigits; }
    [[nodiscard]] SHORT dataDigits() const { return m_dataDigits; }
    [[nodiscard]] SHORT requestedColumns() const { return m_columns; }
    [[nodiscard]] VARIANT* attachedData() const { return m_attached; }
    [[nodiscard]] HWND window() const { return m_window; }
    void simulateEdit() { m_modified = true; }
    [[nodiscard]] RecordingLog& log() { return *m_log; }

private:
    HRESULT dispatch(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                     InvokeRecord& record);
    HRESULT get(DISPID dispid, VARIANT* result);
    HRESULT put(DISPID dispid, const VARIANT& value);
    HRESULT attach(DISPPARAMS* params, VARIANT* result, InvokeRecord& record);
    void setDefaults();

    std::shared_ptr<RecordingLog> m_log;
    bool m_showAddress = true;
    bool m_showAscii = true;
    bool m_modified = false;
    SHORT m_addressDigits = 8;
    SHORT m_dataDigits = 2;
    SHORT m_columns = 8;
    VARIANT* m_attached = nullptr;
    HWND m_window = nullptr;
};

} // namespace testsupport
