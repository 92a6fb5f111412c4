#pragma once

#include <QString>
#include <QStringList>

namespace db {

// The statements of a script, one by one, so an engine that runs one
// statement a call (and whose refusal should name the one it refuses) can
// take them: split at the semicolons outside quotes ('...', "..."), dollar
// quotes ($$...$$, $marca$...$marca$) and comments. Statements empty but for
// comments are left out. Scripts write \' as '' (E'' strings with \' are not
// read).
QStringList comandosDoScript(const QString& script);

} // namespace db
