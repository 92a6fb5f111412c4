#pragma once

#include <QString>

// The accents of Latin-1 letters taken off (À..ÿ to the plain letter, case
// kept), one character for one, so a LIKE pattern keeps its meaning: the
// same fold the triggers of migration 008 keep in CadClientes.NomeBusca and
// FantasiaBusca. Other characters (ß, Æ, Ø, letters beyond Latin-1, the
// wildcards) stay as they are.
QString semAcentos(const QString& texto);
