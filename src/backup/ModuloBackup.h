#pragma once

class TMenuPrincipalForm1;

// Puts the backup window at position 4 of the tree menu.
void registraModuloBackup();

// Hooks the backup reminder into the main window's one-minute timer.
void registraLembreteBackup(TMenuPrincipalForm1& principal);
