#pragma once

class ClienteSmtp;
class QPlainTextEdit;

// Appends the client's notices to a log memo with the prefixes "SMTP Status: ",
// "OIHandle Status: " and "OIHandle StatusInfo: ". The memo repaints at once:
// the exchange waits with user input held back.
void ligaLogSmtp(ClienteSmtp* cliente, QPlainTextEdit* memo);
