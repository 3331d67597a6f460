// Puts a component in place of the grid under its class id for one test, and the real grid
// back afterwards.
#pragma once

#include "RecordingComponent.h"
#include "bytegrid/component/GridComponent.h"
#include "bytegrid/component/GridInterface.h"

#include <memory>

namespace testsupport {

class GridRegistryScope {
public:
    // The recording component in place of the grid.
    explicit GridRegistryScope(std::shared_ptr<RecordingLog> log) {
        ole::ClassRegistry::instance().registerClass(bytegrid::kByteGridClsid,
                                                     RecordingComponent::factory(std::move(log)));
    }
    // Nothing registered under the grid's class id.
    GridRegistryScope() {
        ole::ClassRegistry::instance().unregisterClass(bytegrid::kByteGridClsid);
    }
    ~GridRegistryScope() {
        ole::ClassRegistry::instance().registerClass(
            bytegrid::kByteGridClsid, [] { return std::make_unique<bytegrid::GridComponent>(); });
    }
    GridRegistryScope(const GridRegistryScope&) = delete;
    GridRegistryScope& operator=(const GridRegistryScope&) = delete;
};

} // namespace testsupport
