#pragma once

#include <QString>

// Settings of the e-mail transport (in the application's INI file).
namespace configuracaoemail {

// `Email/TempoLimiteMs`: the SMTP exchange ends after this long without a word
// from the server (default 60 s).
int tempoLimiteMs();
// `Email/CaExtra`: a PEM file of further trusted root certificates, for a
// firm's own CA; empty for the system's roots only.
QString arquivoCaExtra();
// `Email/XdgEmail`: the program that hands a message to the desktop's mail
// program (default "xdg-email", looked up on PATH).
QString programaXdgEmail();

} // namespace configuracaoemail
