#pragma once

class TMenuPrincipalForm1;

// The one place that knows every subsystem: fills the tree's dispatch table
// with each module window's position.
void registraModulos();

// Hooks what the subsystems offer the main window (the one-minute tick work)
// and runs their start-up steps.
void ligaJanelaPrincipal(TMenuPrincipalForm1& principal);
