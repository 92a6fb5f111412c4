#pragma once

// Puts the label menu ("Menu Impressão") at position 3 of the tree menu.
void registraModuloEtiquetas();
