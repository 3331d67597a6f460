// The byte grid as a component: its dispatch interface, its persisted state and its window.
// The component and its view share the document and the layout, so that the properties read
// back what the view shows; the view belongs to the window system and may go away first.
#pragma once

#include "bytegrid/component/PersistedState.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/Layout.h"
#include "bytegrid/gui/GridView.h"
#include "platform/ole/Component.h"

#include <QPointer>

#include <memory>
#include <string>

namespace bytegrid {

class GridComponent final : public ole::IComponent {
public:
    GridComponent();
    GridComponent(const GridComponent&) = delete;
    GridComponent& operator=(const GridComponent&) = delete;

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo) override;
    // A stream that is not a valid version 1.0 state gives the defaults (and loadError()).
    HRESULT Load(std::span<const std::byte> stream) override;
    HRESULT InitNew() override;
    HRESULT CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style,
                                HWND* window) override;

    [[nodiscard]] GridView* view() const { return m_view; }
    [[nodiscard]] const Document& document() const { return *m_document; }
    [[nodiscard]] const Layout& layout() const { return *m_layout; }
    [[nodiscard]] bool isReadOnly() const { return m_state.readOnly; }
    // Why the last Load fell back to the defaults; empty after a good one.
    [[nodiscard]] const std::string& loadError() const { return m_loadError; }

private:
    HRESULT getProperty(DISPID dispid, VARIANT* result);
    HRESULT putProperty(DISPID dispid, const VARIANT& value);
    HRESULT putColour(DISPID dispid, const VARIANT& value);
    HRESULT attachData(DISPPARAMS* params, VARIANT* result);
    void apply(const PersistedState& state);
    // Brings the layout up to date with the buffer and, without a window, with the extent.
    void syncLayout();
    void refreshView();
    [[nodiscard]] Appearance appearance() const;

    std::shared_ptr<Document> m_document;
    std::shared_ptr<Layout> m_layout;
    PersistedState m_state;
    QPointer<GridView> m_view;
    std::string m_loadError;
};

} // namespace bytegrid
