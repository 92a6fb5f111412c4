#pragma once

// Puts the e-mail account window at position 1 of the tree menu.
void registraModuloEmail();
