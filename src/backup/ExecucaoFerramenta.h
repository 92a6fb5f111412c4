#pragma once

#include "backup/RelatoBackup.h"

#include <QStringList>

// Runs the backup tool the way every companion program is run (digest checked
// first; a missing or mismatching file is deleted and not started), under the
// wait-message window. Window messages are processed until the tool ends, so
// the wait window stays painted for as long as a slow host keeps the tool
// busy; the caller refuses its own commands meanwhile.
relatobackup::Execucao executaFerramentaBackup(const QStringList& argumentos = {});
