#pragma once

// Puts the client registry at position 0 of the tree menu.
void registraModuloClientes();
