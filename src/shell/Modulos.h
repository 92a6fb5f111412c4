#pragma once

// Fills the tree menu's dispatch table (positions 0 to 5) with the module
// windows that exist. Called once by the main window before its tree is used.
void registraModulos();
