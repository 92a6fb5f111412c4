#pragma once

// What the backup subsystem brings to the main window at start-up.

class TMenuPrincipalForm1;

// Hooks the backup reminder into the main window's one-minute timer.
void registraLembreteBackup(TMenuPrincipalForm1& principal);

// Start-up: removes a host password left in the job file by a run the
// application did not see end (killed meanwhile). A file that cannot be
// cleaned is reported.
void removeSenhaDeixadaNoTrabalho();
