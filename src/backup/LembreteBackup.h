#pragma once

#include <QString>

class QTimer;

// The backup reminder, run on each tick of the main window's one-minute
// timer: when the scheduled backup is due on this machine, on this day, at or
// after its time, a message says so. The timer is stopped while the message
// is on screen (reminders never pile up) and restarted afterwards, also when
// a stored value cannot be read (the error still goes to the default error
// display).
namespace lembretebackup {

// `nomeHost` is this computer's host name; it and the stored machine and
// frequency are compared in upper case.
void Timer1Timer(QTimer& Timer1, const QString& nomeHost);

// The message for a backup time as the field renders it.
QString mensagem(const QString& hora);

} // namespace lembretebackup
