#pragma once

class TMenuPrincipalForm1;

// Puts the backup window at position 4 of the tree menu.
void registraModuloBackup();

// Hooks the backup reminder into the main window's one-minute timer.
void registraLembreteBackup(TMenuPrincipalForm1& principal);

// Start-up: removes a host password left in the job file by a run the
// application did not see end (killed meanwhile). A file that cannot be
// cleaned is reported.
void removeSenhaDeixadaNoTrabalho();
