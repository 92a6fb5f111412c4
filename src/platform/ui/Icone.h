#pragma once

#include <QIcon>

// The application's icon (the armchair the package installs in the desktop's
// icon theme), in every size the windows and the task bar ask for.
QIcon iconeRavelo();
