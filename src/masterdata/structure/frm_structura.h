#pragma once

namespace masterdata {

// The company's structure: work points with their types and closure periods, the processing
// work-point list, warehouses and their types, cost places and their parents, activities and
// their parents.
void registerStructureForms();

} // namespace masterdata
