// Offers the grid under its class id from static initialisation on.
#include "bytegrid/component/GridComponent.h"
#include "bytegrid/component/GridInterface.h"

namespace {

const ole::ClassRegistrar registrar(bytegrid::kByteGridClsid,
                                    [] { return std::make_unique<bytegrid::GridComponent>(); });

} // namespace
