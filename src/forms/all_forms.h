#pragma once

namespace forms {

// Registers every form of the system with the form registry (the main menu and the pickers find
// them there by class name).
void registerAllForms();

} // namespace forms
