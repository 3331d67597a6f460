// Offers the grid under its class id from static initialisation on.
#include "bytegrid/GridClsid.h"
#include "bytegrid/GridComponent.h"

namespace {

const ole::ClassRegistrar registrar(bytegrid::kByteGridClsid,
                                    [] { return std::make_unique<bytegrid::GridComponent>(); });

} // namespace
