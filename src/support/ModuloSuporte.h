#pragma once

// Puts the technical-support window at position 5 of the tree menu.
void registraModuloSuporte();
