// The Checksums window: the eight checksums and digests of the selection or of the whole buffer,
// each in a read-only field named by its algorithm, in lower-case hex, with a button that
// copies it. Worked out when the window opens and again on Compute.
#pragma once

#include "bytegrid/core/Checksums.h"
#include "bytegrid/gui/ToolWindow.h"

#include <array>

namespace bytegrid {

class DigestField;

class ChecksumWindow final : public ToolWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Checksums";

    ChecksumWindow(EditSession& session, QWidget* grid, QWidget* owner);

    // Works the values out again for the scope now.
    void compute();
    [[nodiscard]] DigestField* field(Checksum checksum) const;
    [[nodiscard]] QPushButton* computeButton() const { return m_compute; }
    [[nodiscard]] QString message() const;

private:
    void showMessage(const QString& text);

    std::array<DigestField*, kChecksums.size()> m_fields{};
    QPushButton* m_compute = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace bytegrid
