#pragma once

namespace masterdata {

// The cost objects with their classes, groups and subgroups, the fixed assets in use, the
// post-calculation cost and revenue groups with their parents, and the partners' beneficiary tax
// types.
void registerCostingForms();

} // namespace masterdata
