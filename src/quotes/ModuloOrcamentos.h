#pragma once

// Puts the quote wizard at position 2 of the tree menu.
void registraModuloOrcamentos();
